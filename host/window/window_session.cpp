// SPDX-License-Identifier: GPL-2.0-or-later
// The pacer's round: events, sound, sleep, picture.
#include "host/window/window_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/common/key_table.h"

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

pc::RunResult WindowSession::Run(const pc::MachineProfile& profile,
                                 pc::Machine::ProgramEntry entry) {
  Start(profile);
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
  PollEvents();
  CheckForEnd();
  if (paused_ && !stop_requested()) WaitWhilePaused(now_ps);
  sound_.Flush();
  Pace(now_ps);
  ShowPicture();
  if (!title_note_.empty() && WallNs() >= title_note_until_ns_) UpdateTitle(WallNs());
  return now_ps + kPacerInterval;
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
  while (paused_ && !stop_requested()) {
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
    ShowPicture();
  }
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
          // Keys let go of elsewhere would stay down in the machine.
          ReleaseHeldKeys();
          swallowed_keys_.clear();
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
  if (pressed) {
    if (swallowed_keys_.count(scancode) != 0 || TakeHostKey(key)) return;
  } else if (swallowed_keys_.erase(scancode) != 0) {
    return;
  }
  // Paused, the machine takes no new keys; the ones let go of reach it when it goes on.
  if (pressed && paused_) return;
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

}  // namespace window
