// SPDX-License-Identifier: GPL-2.0-or-later
// The pacer's round: events, sound, sleep, picture.
#include "host/window/window_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/common/key_table.h"
#include "host/window/moment_line.h"
#include "program/sequence/program_state.h"

namespace window {
namespace {

// SDL numbers its scancodes by the USB HID usage page of keyboards, the session's numbering of
// keys: they go to it as they are.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_PAUSE == host::kPauseUsage &&
              SDL_SCANCODE_RETURN == host::kReturnUsage &&
              SDL_SCANCODE_LCTRL == host::kLeftCtrlUsage &&
              SDL_SCANCODE_RCTRL == host::kRightCtrlUsage &&
              SDL_SCANCODE_KP_ENTER == host::kKeypadEnterUsage &&
              SDL_SCANCODE_NONUSBACKSLASH == 0x64 && SDL_SCANCODE_RGUI == 0xE7);

std::int64_t WallNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The longest single sleep; more would mean the machine had jumped, which the pacer prevents.
constexpr std::int64_t kMaxSleepNs = 50'000'000;
// How often a paused window looks for a stop signal between its events.
constexpr int kPausedLookMs = 100;

}  // namespace

pc::RunResult WindowSession::Run(const pc::MachineProfile& profile, pc::Machine::ProgramEntry entry,
                                 std::vector<host::ScriptedKey> keys,
                                 std::optional<pc::Picoseconds> at_ps) {
  folder_ = profile.dos_directory;
  start_at_ps_ = at_ps;
  EnableTimeline(ProgramStateBlocks());
  Start(profile, std::move(keys));
  return HostSession::Run(entry);
}

void WindowSession::HandleFrame(const pc::Frame& frame, bool changed) {
  // A still picture is not drawn again: the text screens change seldom, and each draw costs.
  if (changed) WakeAt(frame.time_ps);  // shown now, not at the pacer's next look
}

void WindowSession::HandleSamples(std::span<const std::int16_t> samples) {
  sound_.Append(samples);
}

pc::Picoseconds WindowSession::Step(pc::Picoseconds now_ps) {
  if (start_at_ps_) {
    // Silently, a stretch at a time, so that the window answers on the way to a far moment.
    PollEvents();
    CheckForEnd();
    if (now_ps >= *start_at_ps_ || stop_requested()) {
      start_at_ps_.reset();
    } else {
      Seek(std::min(*start_at_ps_, now_ps + kStartStretch));
      ShowPicture();
      return now_ps + kPacerInterval;
    }
  }
  PollEvents();
  CheckForEnd();
  if (paused_ && !stop_requested()) WaitWhilePaused(now_ps);
  if (rewinding_ && !stop_requested()) ShowRewind();
  UpdateTimeline(now_ps);
  // A move goes elsewhere once this step is done; the clock and the sound start again there.
  if (!paused_ && !rewinding_ && !move_pending()) {
    sound_.Flush();
    Pace(now_ps);
  }
  ShowPicture();
  if (!title_note_.empty() && WallNs() >= title_note_until_ns_) UpdateTitle(WallNs());
  return now_ps + kPacerInterval;
}

void WindowSession::HandleSeekDone() {
  redraw_needed_ = true;
  // Machine time goes on from the new moment, and the sound queued before it is not its own.
  clock_.Resume();
  sound_.Restart();
  ShowTimeline(now_ps());
}

void WindowSession::ShowPicture() {
  // A resized window needs the picture scaled again, changed or not.
  host::PendingPicture& pending = picture();
  if (display_.WantsWholePicture()) pending.MarkChanged();
  if (pending.changed()) {
    const pc::Frame& frame = *pending.frame();
    display_.SetPicture(frame.width, frame.height, frame.pixels, pending.rows());
    pending.MarkShown();
    redraw_needed_ = true;
  }
  if (redraw_needed_) {
    display_.Draw();
    redraw_needed_ = false;
  }
}

void WindowSession::PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

void WindowSession::CheckForEnd() {
  CheckStopSignal();
  if (watch_.window_gone()) RequestStop("window destroyed");
}

void WindowSession::WaitWhilePaused(pc::Picoseconds now_ps) {
  sound_.SetPaused(true);
  ShowPicture();  // the last frame before the pause stays on
  while (paused_ && !stop_requested() && !move_pending() && !rewinding_) {
    int wait_ms = kPausedLookMs;
    if (!title_note_.empty()) {
      const std::int64_t left_ms = (title_note_until_ns_ - WallNs()) / 1'000'000 + 1;
      wait_ms = static_cast<int>(std::clamp<std::int64_t>(left_ms, 1, wait_ms));
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wait_ms)) {
      HandleEvent(event);
      PollEvents();
    }
    CheckForEnd();
    if (!title_note_.empty() && WallNs() >= title_note_until_ns_) UpdateTitle(WallNs());
    UpdateTimeline(now_ps);
    ShowPicture();
  }
  if (paused_ || rewinding_) return;  // still paused after the move
  sound_.SetPaused(false);
  // Machine time goes on from where it stood, not racing to catch up with the pause.
  clock_.Resume();
  clock_.SleepNeededNs(now_ps, WallNs());
}

void WindowSession::TogglePause() {
  paused_ = !paused_;
  UpdateTitle(WallNs());
}

void WindowSession::ToggleMute() {
  sound_.SetMuted(!sound_.muted());
  UpdateTitle(WallNs());
}

void WindowSession::UpdateTitle(std::int64_t wall_ns) {
  if (!title_note_.empty() && wall_ns >= title_note_until_ns_) title_note_.clear();
  std::string states;
  if (paused_) states = "paused";
  if (rewinding_) states += states.empty() ? "rewinding" : ", rewinding";
  if (sound_.muted()) states += states.empty() ? "muted" : ", muted";
  std::string title = "VORNASK";
  if (!states.empty()) title += " (" + states + ")";
  if (!title_note_.empty()) title += " - " + title_note_;
  if (title == title_) return;
  title_ = title;
  display_.SetTitle(title);
}

void WindowSession::Pace(pc::Picoseconds now_ps) {
  const std::int64_t sleep_ns = clock_.SleepNeededNs(now_ps, WallNs());
  if (clock_.restart_count() != clock_restarts_seen_) {
    // The host stalled: the sound queued before it is stale.
    clock_restarts_seen_ = clock_.restart_count();
    sound_.Restart();
  }
  if (sleep_ns > 0)
    std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(sleep_ns, kMaxSleepNs)));
}

void WindowSession::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestStop("window closed");
      break;
    case SDL_SYSWMEVENT:
      watch_.OnSystemEvent(*event.syswm.msg);
      if (releases_.IsPauseRelease(*event.syswm.msg)) {
        // SDL may drop this release and report the next press as a repeat.
        pause_released_ = true;
        swallowed_keys_.erase(SDL_SCANCODE_PAUSE);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          RequestStop("window closed");
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys let go of elsewhere would stay down in the machine, and the rewind go on.
          ReleaseHeldKeys();
          swallowed_keys_.clear();
          if (rewinding_) StopRewind();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          redraw_needed_ = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void WindowSession::HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode scancode = key.keysym.scancode;
  const bool pressed = key.state == SDL_PRESSED;
  // Super is the window's own modifier: a PC of its time has no such key.
  if (scancode == SDL_SCANCODE_LGUI || scancode == SDL_SCANCODE_RGUI) return;
  if (pressed) {
    if (swallowed_keys_.count(scancode) != 0 || TakeHostKey(key)) return;
  } else if (swallowed_keys_.erase(scancode) != 0) {
    if (scancode == SDL_SCANCODE_BACKSPACE && rewinding_) StopRewind();
    return;
  }
  // Paused or moving, the machine takes no new keys; the ones let go of reach it when it goes on.
  if (pressed && (paused_ || rewinding_)) return;
  Key(scancode, pressed, key.repeat != 0);
}

bool WindowSession::TakeHostKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode scancode = key.keysym.scancode;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  if (alt && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) {
    swallowed_keys_.insert(scancode);
    if (key.repeat == 0) display_.ToggleFullscreen();
    return true;
  }
  if (ctrl && scancode == SDL_SCANCODE_F5) {
    swallowed_keys_.insert(scancode);
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    if (key.repeat == 0) TakeScreenshot(shift ? ScreenshotKind::kIndexed : ScreenshotKind::kShown);
    return true;
  }
  if (ctrl && scancode == SDL_SCANCODE_F8) {
    swallowed_keys_.insert(scancode);
    if (key.repeat == 0) ToggleMute();
    return true;
  }
  if (TakeMoveKey(key)) return true;
  if (alt && !ctrl && scancode == SDL_SCANCODE_PAUSE) {
    swallowed_keys_.insert(scancode);
    // Every press toggles, however soon after the last; a key held down does not.
    if (key.repeat == 0 || pause_released_) TogglePause();
    pause_released_ = false;
    return true;
  }
  return false;
}

void WindowSession::TakeScreenshot(ScreenshotKind kind) {
  std::string error;
  const pc::Frame none;
  const auto name =
      screenshots_.Save(newest_frame() != nullptr ? *newest_frame() : none, kind, &error);
  if (name) {
    std::fprintf(stderr, "vornask: screenshot %s\n", name->c_str());
    title_note_ = "saved " + *name;
  } else {
    std::fprintf(stderr, "vornask: no screenshot: %s\n", error.c_str());
    title_note_ = "no screenshot";
  }
  title_note_until_ns_ = WallNs() + kTitleNoteNs;
  UpdateTitle(WallNs());
}

// --- Moving through the run ---

bool WindowSession::TakeMoveKey(const SDL_KeyboardEvent& key) {
  if ((key.keysym.mod & KMOD_GUI) == 0) return false;
  const SDL_Scancode scancode = key.keysym.scancode;
  switch (scancode) {
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
      // Held, it goes on moving at the keyboard's repeat.
      SeekBy(kSeekStep, scancode == SDL_SCANCODE_RIGHT);
      break;
    case SDL_SCANCODE_COMMA:
    case SDL_SCANCODE_PERIOD:
      StepFrame(scancode == SDL_SCANCODE_PERIOD);
      break;
    case SDL_SCANCODE_BACKSPACE:
      if (key.repeat == 0) StartRewind();
      break;
    case SDL_SCANCODE_F5:
      if (key.repeat == 0) WriteMomentLine();
      break;
    default:
      return false;
  }
  swallowed_keys_.insert(scancode);
  return true;
}

void WindowSession::SeekBy(pc::Picoseconds step_ps, bool forward) {
  if (rewinding_) return;
  const pc::Picoseconds from_ps = now_ps();
  const pc::Picoseconds to_ps =
      forward ? from_ps + step_ps : std::max<pc::Picoseconds>(from_ps - step_ps, 0);
  Seek(to_ps);
  ShowTimeline(to_ps);
}

void WindowSession::StepFrame(bool forward) {
  if (rewinding_) return;
  // Frame by frame is looked at still.
  if (!paused_) TogglePause();
  HostSession::StepFrame(forward);
}

void WindowSession::StartRewind() {
  if (rewinding_ || newest_frame() == nullptr) return;
  rewinding_ = true;
  UpdateTitle(WallNs());
  sound_.SetPaused(true);
  rewind_shown_ps_ = newest_frame()->time_ps;
  rewind_next_ = 0;
  next_rewind_picture_ns_ = WallNs();
  rewind_before_ps_ = rewind_shown_ps_;
  Rewind(rewind_shown_ps_, kRewindSpacing);
  ShowTimeline(rewind_shown_ps_);
}

void WindowSession::StopRewind() {
  rewinding_ = false;
  UpdateTitle(WallNs());
  // The run goes on from the picture last shown, as the viewer saw it.
  Seek(rewind_shown_ps_);
  if (!paused_) sound_.SetPaused(false);
}

pc::Picoseconds WindowSession::NextRewindStretch() const {
  const std::vector<pc::Frame>& pictures = rewind_pictures();
  if (!pictures.empty()) return pictures.back().time_ps;  // before the oldest shown
  // No frame in the stretch (it began at a checkpoint just before): the one before it.
  const auto checkpoint = checkpoints().LatestAtOrBefore(rewind_before_ps_ - 1);
  return std::max(checkpoint ? checkpoints().time(*checkpoint) : 0,
                  rewind_before_ps_ - kRewindStretch);
}

void WindowSession::ShowRewind() {
  while (rewinding_ && !stop_requested() && !move_pending()) {
    const std::vector<pc::Frame>& pictures = rewind_pictures();
    if (rewind_next_ >= pictures.size()) {
      const pc::Picoseconds next_ps = NextRewindStretch();
      if (next_ps > 0) {
        rewind_next_ = 0;
        rewind_before_ps_ = next_ps;
        Rewind(next_ps, kRewindSpacing);
        return;
      }
      // The run's first picture: the rewind stands there until let go of.
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, kPausedLookMs)) {
        HandleEvent(event);
        PollEvents();
      }
      CheckForEnd();
      continue;
    }
    const std::int64_t wait_ns = next_rewind_picture_ns_ - WallNs();
    if (wait_ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait_ns));
    // On the wall clock's schedule, so that making the next stretch does not slow the pictures.
    next_rewind_picture_ns_ =
        std::max(next_rewind_picture_ns_ + kRewindPictureNs, WallNs() - kRewindPictureNs);
    const pc::Frame& picture = pictures[rewind_next_++];
    rewind_shown_ps_ = picture.time_ps;
    ShowTimeline(picture.time_ps);
    display_.SetPicture(picture.width, picture.height, picture.pixels, {});
    display_.Draw();
    PollEvents();
    CheckForEnd();
  }
}

void WindowSession::ShowTimeline(pc::Picoseconds now_ps) {
  timeline_until_ns_ = WallNs() + kTimelineShownNs;
  display_.SetTimeline(TimelineView{now_ps, furthest_ps(), parts()});
}

void WindowSession::UpdateTimeline(pc::Picoseconds now_ps) {
  if (timeline_until_ns_ == 0) return;
  if (WallNs() >= timeline_until_ns_ && !rewinding_) {
    timeline_until_ns_ = 0;
    display_.SetTimeline(std::nullopt);
  } else if (!rewinding_) {
    display_.SetTimeline(TimelineView{now_ps, furthest_ps(), parts()});
  }
}

std::string WindowSession::MomentLine() const {
  if (newest_frame() == nullptr) return {};
  return MomentCommand(folder_, MomentKeys(), SecondsLabel(FrameMoment(*newest_frame())));
}

void WindowSession::WriteMomentLine() {
  const std::string line = MomentLine();
  if (line.empty()) {
    title_note_ = "no picture yet";
  } else {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
    title_note_ = "moment written";
  }
  title_note_until_ns_ = WallNs() + kTitleNoteNs;
  UpdateTitle(WallNs());
}

}  // namespace window
