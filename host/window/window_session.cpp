// The pacer's round: events, sound, sleep, picture.
#include "host/window/window_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/window/key_mapping.h"
#include "pc/build_machine.h"

namespace window {
namespace {

std::int64_t WallNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The longest single sleep; more would mean the machine had jumped, which the pacer prevents.
constexpr std::int64_t kMaxSleepNs = 50'000'000;

}  // namespace

pc::RunResult WindowSession::Run(const pc::MachineProfile& profile,
                                 pc::Machine::ProgramEntry entry) {
  std::unique_ptr<pc::Machine> machine = pc::BuildMachine(profile);
  machine_ = machine.get();
  machine->set_observer(this);
  machine->AddTimedDevice(this);
  const pc::RunResult result = machine->Run(entry);
  newest_frame_ = nullptr;  // the machine's, and the machine goes
  machine_ = nullptr;
  return result;
}

void WindowSession::OnFrame(const pc::Frame& frame) {
  // A still picture is not drawn again: the text screens change seldom, and each draw costs.
  // The frame before this one is still intact while this one is handed over.
  const pc::Frame* previous = newest_frame_;
  newest_frame_ = &frame;
  const auto height = static_cast<std::size_t>(std::max(frame.height, 0));
  const bool same_size =
      previous != nullptr && previous->width == frame.width && previous->height == frame.height;
  // The machine marks the rows that changed in every frame.
  const bool rows_known =
      same_size && frame.rows_changed.size() == height && rows_to_show_.size() == height;
  if (!rows_known) rows_to_show_.assign(height, 1);
  bool any_changed = !rows_known;
  for (std::size_t row = 0; row < height && rows_known; ++row) {
    if (frame.rows_changed[row] == 0) continue;
    rows_to_show_[row] = 1;
    any_changed = true;
  }
  if (!any_changed) return;
  picture_changed_ = true;
  WakeAt(frame.time_ps);  // shown now, not at the pacer's next look
}

void WindowSession::OnSamples(std::span<const std::int16_t> samples) {
  sound_.Append(samples);
}

pc::Picoseconds WindowSession::RunUntil(pc::Picoseconds now_ps) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  sound_.Flush();
  Pace(now_ps);
  if (picture_changed_) {
    display_.SetPicture(newest_frame_->width, newest_frame_->height, newest_frame_->pixels,
                        rows_to_show_);
    std::fill(rows_to_show_.begin(), rows_to_show_.end(), 0);
    picture_changed_ = false;
    redraw_needed_ = true;
  }
  if (redraw_needed_) {
    display_.Draw();
    redraw_needed_ = false;
  }
  return now_ps + kPacerInterval;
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
      machine_->RequestStop("window closed");
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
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
  const pc::Frame& frame = newest_frame_ != nullptr ? *newest_frame_ : none;
  const auto name = screenshots_.Save(frame.width, frame.height, frame.pixels, &error);
  if (name) {
    std::fprintf(stderr, "vornask: screenshot %s\n", name->c_str());
  } else {
    std::fprintf(stderr, "vornask: no screenshot: %s\n", error.c_str());
  }
}

}  // namespace window
