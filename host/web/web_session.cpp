// SPDX-License-Identifier: GPL-2.0-or-later
// The pacer's round: keys, sound, picture, the page's turn until the display's next refresh; and
// the page's moves through the run.
#include "host/web/web_session.h"

#include <algorithm>
#include <utility>

#include "host/web/page_boundary.h"
#include "host/web/page_link.h"
#include "program/sequence/program_state.h"

namespace web {

pc::RunResult WebSession::Run(const pc::MachineProfile& profile, pc::Machine::ProgramEntry entry) {
  EnableTimeline(ProgramStateBlocks());
  Start(profile, options_.keys);
  last_turn_ms_ = PageNowMs();
  Begin(entry);
  opening_at_ps_ = options_.at_ps;
  if (opening_at_ps_) move_shown_ = false;
  // The page waits here, off the program's fiber: a wait inside it could not come back to it.
  while (!Resume()) wait_result_ = PageWait(wait_seconds_);
  HandOverSamples();
  return result();
}

double WebSession::machine_seconds() const {
  const pc::Frame* frame = rewind_shown_ ? &*rewind_shown_ : nullptr;
  return pc::ToSeconds(frame != nullptr ? frame->time_ps : now_ps());
}

const pc::Frame* WebSession::shown_frame() const {
  return rewind_shown_ ? &*rewind_shown_ : newest_frame();
}

TimelineView WebSession::timeline_view() const {
  TimelineView view;
  view.now_seconds = machine_seconds();
  view.furthest_seconds = pc::ToSeconds(std::max(furthest_ps(), now_ps()));
  view.moving = move_pending() || seeking() || !move_shown_;
  view.rewinding = rewinding_;
  for (const host::RunPartStart& part : parts())
    view.part_starts[static_cast<int>(part.part)] = pc::ToSeconds(part.start_ps);
  return view;
}

pc::Picoseconds WebSession::link_moment_ps() const {
  const pc::Frame* frame = shown_frame();
  if (frame == nullptr) return now_ps();
  // The first whole millisecond after the frame's display ended, where the recorder's --shot
  // shows this frame, as the window names its screenshots.
  const pc::Picoseconds millisecond = pc::kPicosecondsPerMillisecond;
  return (frame->time_ps / millisecond + 1) * millisecond;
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

void WebSession::HandleSeekDone() {
  // The sound goes on from the moment's own sample, and the clock from the moment.
  pending_samples_.clear();
  samples_made_ = samples_seen();
  PageRestartSound();
  clock_anchored_ = false;
  waited_ = false;
  if (!rewinding_) {
    rewind_shown_.reset();
    move_shown_ = false;
  }
}

void WebSession::WaitAfterStep(double seconds) {
  wait_seconds_ = seconds;
  RequestTurn();
}

pc::Picoseconds WebSession::Step(pc::Picoseconds now_ps) {
  if (now_ps >= options_.stop_ps) {
    HandOverSamples();
    RequestStop("stop time reached");
    return pc::kNever;
  }
  if (opening_at_ps_) {
    // The first step, after the checkpoint of power-on that a seek starts from.
    Seek(*std::exchange(opening_at_ps_, std::nullopt));
    return now_ps;
  }
  if (!waited_) TakePageEvents();
  HandOverSamples();
  if (rewinding_ || rewind_held_) return StepRewind(now_ps);
  pc::Picoseconds next_ps = now_ps + kFastWakeInterval;
  if (options_.fast) {
    if (!move_shown_) {
      // A move's frame at once, and the page's turn, which a pause of the page lasts through.
      Draw();
      WaitAfterStep(0);
      return now_ps;
    }
    if (PageNowMs() - last_turn_ms_ >= kFastSliceMs) {
      WaitAfterStep(0);
      last_turn_ms_ = PageNowMs();
    }
  } else {
    next_ps = Pace(now_ps);
  }
  return std::min(next_ps, options_.stop_ps);
}

pc::Picoseconds WebSession::Pace(pc::Picoseconds now_ps) {
  const double machine = pc::ToSeconds(now_ps);
  if (!waited_) {
    if (!clock_anchored_) {
      AnchorPageClock(machine);
      clock_anchored_ = true;
    }
    // The machine has reached the clock: the newest frame it made is the newest whose time has
    // come, and goes on the canvas before the refresh, which the page's turn ends at.
    Draw();
    if (stop_requested()) return now_ps + kLeastStep;
    WaitAfterStep(kNextRefresh);
    waited_ = true;
    return now_ps;  // on from here after the turn, to the clock as it reads then
  }
  waited_ = false;
  if (wait_result_ == kWaitWokenWhilePaused) return now_ps;            // still paused: another turn
  if (wait_result_ == kWaitPausedMeanwhile) AnchorPageClock(machine);  // on from where it stood
  TakePageEvents();
  if (rewind_held_) return now_ps;
  double clock = PageClockSeconds();
  if (clock - machine > kMaxLagSeconds) {
    AnchorPageClock(machine);
    clock = machine;
  }
  // Up to the clock as it reads at this refresh, so that every frame finished by now is there
  // for the next one; at least a little, so that a clock that stands still costs no spin.
  return std::max(now_ps + kLeastStep, static_cast<pc::Picoseconds>(clock * 1e12));
}

pc::Picoseconds WebSession::StepRewind(pc::Picoseconds now_ps) {
  waited_ = false;
  const std::vector<pc::Frame>& pictures = rewind_pictures();  // newest first
  if (!rewind_held_) {
    // Let go: the run goes on from the picture shown.
    rewinding_ = false;
    const pc::Picoseconds shown_ps = rewind_shown_ ? rewind_shown_->time_ps : now_ps;
    Seek(shown_ps);
    return now_ps;
  }
  const double now_ms = PageNowMs();
  if (!rewinding_) {
    rewinding_ = true;
    const pc::Frame* newest = newest_frame();
    rewind_position_seconds_ = pc::ToSeconds(newest != nullptr ? newest->time_ps : now_ps);
    rewind_last_ms_ = now_ms;
    AskForRewindStretch(newest != nullptr ? newest->time_ps : now_ps);
    return now_ps;
  }
  const double elapsed_ms = std::min(now_ms - rewind_last_ms_, kRewindLongestStepMs);
  rewind_last_ms_ = now_ms;
  rewind_position_seconds_ =
      std::max(0.0, rewind_position_seconds_ - kRewindSpeed * elapsed_ms / 1000);
  const auto position_ps = static_cast<pc::Picoseconds>(rewind_position_seconds_ * 1e12);
  // The newest picture at or before the position; none there: the stretch before is wanted.
  const auto at_position = std::find_if(pictures.begin(), pictures.end(), [&](const pc::Frame& f) {
    return f.time_ps <= position_ps;
  });
  if (at_position == pictures.end() && rewind_stretch_start_ps_ > 0) {
    AskForRewindStretch(rewind_stretch_start_ps_);
    return now_ps;
  }
  if (at_position != pictures.end()) {
    ShowRewindPicture(*at_position);
  } else if (!pictures.empty()) {
    ShowRewindPicture(pictures.back());  // the run's start: it stays there
  }
  WaitAfterStep(kNextRefresh);
  return now_ps;
}

void WebSession::AskForRewindStretch(pc::Picoseconds before_ps) {
  // The stretch the session makes: back to the checkpoint before it, and no further than its
  // longest; the next one ends where this one starts.
  const std::optional<std::size_t> checkpoint = checkpoints().LatestAtOrBefore(before_ps - 1);
  rewind_stretch_start_ps_ =
      std::max(checkpoint ? checkpoints().time(*checkpoint) : 0, before_ps - kRewindStretch);
  rewind_stretch_start_ps_ = std::max<pc::Picoseconds>(rewind_stretch_start_ps_, 0);
  Rewind(before_ps, kRewindSpacing);
}

void WebSession::ShowRewindPicture(const pc::Frame& frame) {
  if (rewind_shown_ && rewind_shown_->number == frame.number &&
      rewind_shown_->time_ps == frame.time_ps && !canvas_.needs_redraw())
    return;
  rewind_shown_ = frame;
  ++pictures_shown_;
  all_rows_.assign(static_cast<std::size_t>(std::max(frame.height, 0)), 1);
  const host::RowSpan rows = canvas_.Update(frame, all_rows_);
  if (!rows.empty())
    PagePresent(canvas_.rgba(), canvas_.width(), canvas_.height(), rows.first, rows.end);
}

void WebSession::Draw() {
  if (rewinding_) return;  // the rewind's own pictures are on the canvas
  host::PendingPicture& pending = picture();
  const pc::Frame* frame = pending.frame();
  if (frame != nullptr) {
    if (frame->number != last_shown_frame_) {
      last_shown_frame_ = frame->number;
      ++pictures_shown_;
    }
    if (pending.changed() || canvas_.needs_redraw()) {
      const host::RowSpan rows = canvas_.Update(*frame, pending.rows());
      pending.MarkShown();
      change_told_ = false;
      if (!rows.empty())
        PagePresent(canvas_.rgba(), canvas_.width(), canvas_.height(), rows.first, rows.end);
    }
  }
  if (!move_shown_ && !move_pending() && !seeking()) {
    move_shown_ = true;
    PageMoveDone();
  }
}

void WebSession::SetOutputSize(int width, int height) {
  canvas_.SetOutputSize(width, height);
  if (canvas_.needs_redraw()) PagePictureChanged();
}

void WebSession::QueueKey(int usage, bool pressed, bool repeat) {
  page_events_.push_back({PageEvent::Kind::kKey, usage, pressed, repeat});
}

void WebSession::QueueReleaseOfHeldKeys() {
  page_events_.push_back({PageEvent::Kind::kReleaseAll});
}

void WebSession::QueueRewind(bool held) {
  page_events_.push_back({PageEvent::Kind::kRewind, 0, held});
}

void WebSession::TakePageEvents() {
  if (page_events_.empty()) return;
  const std::vector<PageEvent> events = std::move(page_events_);
  page_events_.clear();
  for (const PageEvent& event : events) {
    switch (event.kind) {
      case PageEvent::Kind::kKey:
        Key(event.usage, event.pressed, event.repeat);
        break;
      case PageEvent::Kind::kReleaseAll:
        ReleaseHeldKeys();
        break;
      case PageEvent::Kind::kRewind:
        rewind_held_ = event.pressed;
        break;
    }
  }
}

}  // namespace web
