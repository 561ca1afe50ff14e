// SPDX-License-Identifier: GPL-2.0-or-later
// The pacer's round: events, sound, sleep, picture.
#include "host/window/window_session.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/common/stop_signals.h"
#include "host/window/key_mapping.h"
#include "pc/build_machine.h"
#include "pc/vga/vga.h"

namespace window {
namespace {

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
  std::unique_ptr<pc::Machine> machine = pc::BuildMachine(profile);
  machine_ = machine.get();
  machine->set_observer(this);
  machine->AddTimedDevice(this);
  const pc::RunResult result = machine->Run(entry);
  pending_.Forget();  // the machine's, and the machine goes
  machine_ = nullptr;
  return result;
}

void WindowSession::OnFrame(const pc::Frame& frame) {
  // A still picture is not drawn again: the text screens change seldom, and each draw costs.
  if (!pending_.Take(frame)) return;
  WakeAt(frame.time_ps);  // shown now, not at the pacer's next look
}

void WindowSession::OnSamples(std::span<const std::int16_t> samples) {
  sound_.Append(samples);
}

pc::Picoseconds WindowSession::RunUntil(pc::Picoseconds now_ps) {
  PollEvents();
  CheckForEnd();
  if (paused_ && !stopping_) WaitWhilePaused(now_ps);
  sound_.Flush();
  Pace(now_ps);
  ShowPicture();
  if (!title_note_.empty() && WallNs() >= title_note_until_ns_) UpdateTitle(WallNs());
  return now_ps + kPacerInterval;
}

void WindowSession::ShowPicture() {
  // A resized window needs the picture scaled again, changed or not.
  if (display_.WantsWholePicture()) pending_.MarkChanged();
  if (pending_.changed()) {
    const pc::Frame& frame = *pending_.frame();
    display_.SetPicture(frame.width, frame.height, frame.pixels, pending_.rows());
    pending_.MarkShown();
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
  if (stopping_) return;
  if (const int signal_number = host::StopSignalReceived(); signal_number != 0) {
    stop_signal_ = signal_number;
    stopping_ = true;
    machine_->RequestStop("signal " + std::to_string(signal_number));
  } else if (watch_.window_gone()) {
    stopping_ = true;
    machine_->RequestStop("window destroyed");
  }
}

void WindowSession::WaitWhilePaused(pc::Picoseconds now_ps) {
  sound_.SetPaused(true);
  ShowPicture();  // the last frame before the pause stays on
  while (paused_ && !stopping_) {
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
      stopping_ = true;
      machine_->RequestStop("window closed");
      break;
    case SDL_SYSWMEVENT:
      watch_.OnSystemEvent(*event.syswm.msg);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          stopping_ = true;
          machine_->RequestStop("window closed");
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys let go of elsewhere would stay down in the machine.
          ReleaseHeldKeys();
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
  // A repeated press is the keyboard's typematic repeat: the make code again. Pause has none.
  if (pressed && key.repeat != 0 && scancode == SDL_SCANCODE_PAUSE) return;
  // Paused, the machine takes no new keys; the ones let go of reach it when it goes on.
  if (pressed && paused_) return;
  if (!pressed && held_keys_.count(scancode) == 0) return;
  SendKey(scancode, pressed);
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
    if (key.repeat == 0) TakeScreenshot();
    return true;
  }
  if (ctrl && scancode == SDL_SCANCODE_F8) {
    swallowed_keys_.insert(scancode);
    if (key.repeat == 0) ToggleMute();
    return true;
  }
  if (alt && !ctrl && scancode == SDL_SCANCODE_PAUSE) {
    swallowed_keys_.insert(scancode);
    if (key.repeat == 0) TogglePause();
    return true;
  }
  return false;
}

void WindowSession::SendKey(SDL_Scancode scancode, bool pressed) {
  const bool ctrl_held =
      held_keys_.count(SDL_SCANCODE_LCTRL) != 0 || held_keys_.count(SDL_SCANCODE_RCTRL) != 0;
  const std::vector<std::uint8_t> codes = ScanCodesFor(scancode, pressed, ctrl_held);
  if (pressed) {
    held_keys_.insert(scancode);
  } else {
    held_keys_.erase(scancode);
  }
  if (!codes.empty()) machine_->keyboard().Schedule(machine_->now_ps(), codes);
}

void WindowSession::ReleaseHeldKeys() {
  const std::set<SDL_Scancode> held = held_keys_;
  for (const SDL_Scancode scancode : held) SendKey(scancode, false);
  swallowed_keys_.clear();
}

void WindowSession::TakeScreenshot() {
  std::string error;
  const pc::Frame none;
  const pc::Frame& frame = pending_.frame() != nullptr ? *pending_.frame() : none;
  std::array<std::uint32_t, 256> palette{};
  if (const pc::Vga* vga = machine_->FindComponent<pc::Vga>()) {
    for (int index = 0; index < 256; ++index) palette[index] = vga->dac().rgb(index);
  }
  const auto name = screenshots_.Save(frame.width, frame.height, frame.pixels, palette, &error);
  if (name) {
    std::fprintf(stderr, "vornask: screenshot %s\n", name->c_str());
    title_note_ = "saved " + *name;
    title_note_until_ns_ = WallNs() + kTitleNoteNs;
    UpdateTitle(WallNs());
  } else {
    std::fprintf(stderr, "vornask: no screenshot: %s\n", error.c_str());
    title_note_ = "no screenshot";
    title_note_until_ns_ = WallNs() + kTitleNoteNs;
    UpdateTitle(WallNs());
  }
}

}  // namespace window
