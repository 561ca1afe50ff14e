// SPDX-License-Identifier: GPL-2.0-or-later
// The pacer's round: keys, sound, picture, the wait for the display's next refresh.
#include "host/web/web_session.h"

#include <algorithm>

#include "host/web/page_link.h"

namespace web {

pc::RunResult WebSession::Run(const pc::MachineProfile& profile, pc::Machine::ProgramEntry entry) {
  Start(profile, options_.keys);
  last_turn_ms_ = PageNowMs();
  const pc::RunResult result = HostSession::Run(entry);
  HandOverSamples();
  return result;
}

double WebSession::machine_seconds() const {
  return pc::ToSeconds(machine() != nullptr ? machine()->now_ps() : 0);
}

void WebSession::HandleFrame(const pc::Frame& /*frame*/, bool changed) {
  // The page draws at its next refresh; a still picture costs it nothing.
  if (!changed || change_told_) return;
  change_told_ = true;
  PagePictureChanged();
}

void WebSession::HandleSamples(std::span<const std::int16_t> samples) {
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

pc::Picoseconds WebSession::Step(pc::Picoseconds now_ps) {
  if (now_ps >= options_.stop_ps) {
    HandOverSamples();
    RequestStop("stop time reached");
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
  if (!stop_requested() && PageWait(kNextRefresh)) {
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
  host::PendingPicture& pending = picture();
  const pc::Frame* frame = pending.frame();
  if (frame == nullptr) return;
  if (frame->number != last_shown_frame_) {
    last_shown_frame_ = frame->number;
    ++pictures_shown_;
  }
  if (!pending.changed() && !canvas_.needs_redraw()) return;
  const host::RowSpan rows = canvas_.Update(*frame, pending.rows());
  pending.MarkShown();
  change_told_ = false;
  if (!rows.empty())
    PagePresent(canvas_.rgba(), canvas_.width(), canvas_.height(), rows.first, rows.end);
}

void WebSession::SetOutputSize(int width, int height) {
  canvas_.SetOutputSize(width, height);
  if (canvas_.needs_redraw()) PagePictureChanged();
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
  for (const KeyEvent& event : events) {
    if (event.release_all) {
      ReleaseHeldKeys();
    } else {
      Key(event.usage, event.pressed, event.repeat);
    }
  }
}

}  // namespace web
