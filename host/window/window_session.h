// SPDX-License-Identifier: GPL-2.0-or-later
// One run in the window: a host session whose round is its pacer, due every 20 ms of machine
// time and at each changed frame. Each round takes the host's events (keys go to the machine at
// the moment they arrive), hands on the sound, sleeps until the wall clock has caught up with
// machine time, and shows the newest frame. Paused, it keeps the machine inside one of
// its rounds, so that machine time, sound and picture stand still while the window lives on.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/common/host_session.h"
#include "host/window/real_time_clock.h"
#include "host/window/screenshot_file.h"
#include "host/window/sound_output.h"
#include "host/window/window_display.h"
#include "host/window/x11_key_releases.h"
#include "host/window/x11_window_watch.h"
#include "pc/core/machine.h"
#include "pc/core/profile.h"

namespace window {

class WindowSession : public host::HostSession {
 public:
  // How often the host looks at the world, in machine time: the most the machine runs ahead.
  // Each look is a sleep and a wake-up, which costs more than the work between them: 20 ms (a
  // changed frame brings its own look) keeps keys within about a frame of the machine and the
  // sound queue above 15 ms of its 35.
  static constexpr pc::Picoseconds kPacerInterval = pc::Milliseconds(20);

  // How long a saved screenshot's name stays in the title.
  static constexpr std::int64_t kTitleNoteNs = 2'000'000'000;

  WindowSession(WindowDisplay& display, SoundOutput& sound, ScreenshotFiles& screenshots)
      : display_(display),
        sound_(sound),
        screenshots_(screenshots),
        watch_(display.sdl_window()),
        releases_(display.sdl_window()) {}

  // Builds the machine and runs the program on it until it exits, the window is closed or
  // destroyed, or a stop signal arrives.
  pc::RunResult Run(const pc::MachineProfile& profile, pc::Machine::ProgramEntry entry);
  // True when the run ended because another client destroyed the window.
  bool window_gone() const { return watch_.window_gone(); }

 protected:
  void HandleFrame(const pc::Frame& frame, bool changed) override;
  void HandleSamples(std::span<const std::int16_t> samples) override;
  pc::Picoseconds Step(pc::Picoseconds now_ps) override;

 private:
  void PollEvents();
  void HandleEvent(const SDL_Event& event);
  // Ends the run at the machine's next step when the window went or a signal came.
  void CheckForEnd();
  // Holds machine time here while paused, still taking events and redrawing.
  void WaitWhilePaused(pc::Picoseconds now_ps);
  void TogglePause();
  void ToggleMute();
  void ShowPicture();
  // The title for the state at `wall_ns`: paused, muted, a screenshot just saved.
  void UpdateTitle(std::int64_t wall_ns);
  void HandleKey(const SDL_KeyboardEvent& key);
  // True when the key is the host's own (fullscreen, screenshot) and has been acted on.
  bool TakeHostKey(const SDL_KeyboardEvent& key);
  void TakeScreenshot(ScreenshotKind kind);
  void Pace(pc::Picoseconds now_ps);

  WindowDisplay& display_;
  SoundOutput& sound_;
  ScreenshotFiles& screenshots_;
  X11WindowWatch watch_;
  X11KeyReleases releases_;
  bool pause_released_ = false;  // the server let go of Pause since the last Alt+Pause
  RealTimeClock clock_;
  bool paused_ = false;
  std::string title_;  // as last set
  std::string title_note_;
  std::int64_t title_note_until_ns_ = 0;
  int clock_restarts_seen_ = 0;

  bool redraw_needed_ = false;
  std::set<SDL_Scancode> swallowed_keys_;  // host keys down, whose release the machine must not see
};

}  // namespace window
