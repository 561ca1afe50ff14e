// SPDX-License-Identifier: GPL-2.0-or-later
// The pacer's round: keys, sound, the wait for the page's clock, picture.
#include "host/web/web_session.h"

#include <algorithm>

#include "host/common/key_table.h"
#include "host/web/page_link.h"
#include "pc/build_machine.h"

namespace web {

pc::RunResult WebSession::Run(const pc::MachineProfile& profile, pc::Machine::ProgramEntry entry) {
  std::unique_ptr<pc::Machine> machine = pc::BuildMachine(profile);
  machine_ = machine.get();
  machine->set_observer(this);
  machine->AddTimedDevice(this);
  for (const host::ScriptedKey& key : options_.keys) {
    if (key.at.kind == host::Moment::Kind::kTime) ScheduleScriptedKey(key, key.at.time_ps);
    if (key.at.kind == host::Moment::Kind::kFrame && key.at.frame == 0) ScheduleScriptedKey(key, 0);
  }
  last_turn_ms_ = PageNowMs();
  const pc::RunResult result = machine->Run(entry);
  end_time_ps_ = machine->now_ps();
  HandOverSamples();
  if (pending_.frame() != nullptr) final_frame_ = *pending_.frame();  // the machine's, and it goes
  pending_.Forget();
  machine_ = nullptr;
  return result;
}

double WebSession::machine_seconds() const {
  return pc::ToSeconds(machine_ != nullptr ? machine_->now_ps() : end_time_ps_);
}

const pc::Frame* WebSession::frame_on_display() const {
  if (pending_.frame() != nullptr) return pending_.frame();
  return final_frame_ ? &*final_frame_ : nullptr;
}

void WebSession::ScheduleScriptedKey(const host::ScriptedKey& key, pc::Picoseconds at_ps) {
  machine_->keyboard().Schedule(at_ps, key.press);
  machine_->keyboard().Schedule(at_ps + host::kKeyHoldTime, key.release);
}

void WebSession::OnFrame(const pc::Frame& frame) {
  for (const host::ScriptedKey& key : options_.keys) {
    // A key at frame n goes in as frame n begins, that is as frame n - 1 ends.
    if (key.at.kind == host::Moment::Kind::kFrame && key.at.frame == frame.number + 1)
      ScheduleScriptedKey(key, frame.time_ps);
  }
  ++frames_made_;
  const bool already_changed = pending_.changed();
  if (!pending_.Take(frame)) return;
  // The page draws at its next refresh; a still picture costs it nothing.
  if (!already_changed) PagePictureChanged();
}

void WebSession::OnSamples(std::span<const std::int16_t> samples) {
  pending_samples_.insert(pending_samples_.end(), samples.begin(), samples.end());
}

void WebSession::HandOverSamples() {
  if (pending_samples_.empty()) return;
  const auto count = static_cast<int>(pending_samples_.size());
  if (!options_.fast &&
      PageHandSamples(pending_samples_.data(), count, static_cast<double>(samples_made_)))
    samples_played_ += pending_samples_.size();
  samples_made_ += pending_samples_.size();
  pending_samples_.clear();
}

pc::Picoseconds WebSession::RunUntil(pc::Picoseconds now_ps) {
  if (now_ps >= options_.stop_ps) {
    HandOverSamples();
    machine_->RequestStop("stop time reached");
    return pc::kNever;
  }
  TakePageEvents();
  HandOverSamples();
  pc::Picoseconds next_ps = now_ps + kFastWakeInterval;
  if (options_.fast) {
    if (PageNowMs() - last_turn_ms_ >= kFastSliceMs) {
      PageWait(0);
      last_turn_ms_ = PageNowMs();
      TakePageEvents();
    }
  } else {
    next_ps = Pace(now_ps);
    TakePageEvents();
  }
  if (stop_requested_) machine_->RequestStop("stopped by the page");
  return std::min(next_ps, options_.stop_ps);
}

pc::Picoseconds WebSession::Pace(pc::Picoseconds now_ps) {
  const double machine = pc::ToSeconds(now_ps);
  if (!clock_anchored_) {
    AnchorPageClock(machine);
    clock_anchored_ = true;
  }
  // The machine has reached the clock: the newest frame it made is the newest whose time has
  // come, and goes on the canvas before the refresh, which the wait ends at.
  Draw();
  if (!stop_requested_ && PageWait(kNextRefresh)) {
    AnchorPageClock(machine);  // paused meanwhile: the run goes on from where it stood
  }
  double clock = PageClockSeconds();
  if (clock - machine > kMaxLagSeconds) {
    AnchorPageClock(machine);
    clock = machine;
  }
  // Up to the clock as it reads at this refresh, so that every frame finished by now is there
  // for the next one; at least a little, so that a clock that stands still costs no spin.
  return std::max(now_ps + kLeastStep, static_cast<pc::Picoseconds>(clock * 1e12));
}

void WebSession::Draw() {
  const pc::Frame* frame = frame_on_display();
  if (frame == nullptr) return;
  if (frame->number != last_shown_frame_) {
    last_shown_frame_ = frame->number;
    ++pictures_shown_;
  }
  if (!pending_.changed() && !picture_.needs_redraw()) return;
  const host::RowSpan rows = picture_.Update(*frame, pending_.rows());
  pending_.MarkShown();
  if (!rows.empty())
    PagePresent(picture_.rgba(), picture_.width(), picture_.height(), rows.first, rows.end);
}

void WebSession::SetOutputSize(int width, int height) {
  picture_.SetOutputSize(width, height);
  if (picture_.needs_redraw()) PagePictureChanged();
}

void WebSession::QueueKey(int usage, bool pressed, bool repeat) {
  page_events_.push_back({usage, pressed, repeat, false});
}

void WebSession::QueueReleaseOfHeldKeys() {
  page_events_.push_back({0, false, false, true});
}

void WebSession::TakePageEvents() {
  if (page_events_.empty()) return;
  const std::vector<KeyEvent> events = std::move(page_events_);
  page_events_.clear();
  for (const KeyEvent& event : events) HandleKey(event);
}

void WebSession::HandleKey(const KeyEvent& event) {
  if (event.release_all) {
    const std::set<int> held = held_keys_;
    for (const int usage : held) SendKey(usage, false);
    return;
  }
  // A repeated press is the keyboard's typematic repeat: the make code again. Pause has none.
  if (event.pressed && event.repeat && event.usage == host::kPauseUsage) return;
  if (!event.pressed && held_keys_.count(event.usage) == 0) return;
  SendKey(event.usage, event.pressed);
}

void WebSession::SendKey(int usage, bool pressed) {
  const bool ctrl_held =
      held_keys_.count(host::kLeftCtrlUsage) != 0 || held_keys_.count(host::kRightCtrlUsage) != 0;
  const std::vector<std::uint8_t> codes = host::ScanCodesForUsage(usage, pressed, ctrl_held);
  if (pressed) {
    held_keys_.insert(usage);
  } else {
    held_keys_.erase(usage);
  }
  if (!codes.empty() && machine_ != nullptr)
    machine_->keyboard().Schedule(machine_->now_ps(), codes);
}

}  // namespace web
