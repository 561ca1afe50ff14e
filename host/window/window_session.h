// SPDX-License-Identifier: GPL-2.0-or-later
// One run in the window: a host session whose round is its pacer, due every 20 ms of machine
// time and at each changed frame. Each round takes the host's events (keys go to the machine at
// the moment they arrive), hands on the sound, sleeps until the wall clock has caught up with
// machine time, and shows the newest frame. Paused, it keeps the machine inside one of
// its rounds, so that machine time, sound and picture stand still while the window lives on.
// The viewer moves through the run with the window's own keys (Super with Left, Right, Comma,
// Period, Backspace held, F5), which never reach the PC: the session's seeks, frame steps and
// rewind, with a small timeline over the picture while moving, and the moment written as the
// recorder's command.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <optional>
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
  // Super+Left and Super+Right move this far.
  static constexpr pc::Picoseconds kSeekStep = pc::Milliseconds(5'000);
  // Held Super+Backspace shows a picture every 1/32 s of the wall clock, each 1/16 s of machine
  // time before the last: the run backwards at twice its speed.
  static constexpr std::int64_t kRewindPictureNs = 31'250'000;
  static constexpr pc::Picoseconds kRewindSpacing = pc::Microseconds(62'500);
  // --at goes this far at a time, looking at the window's events between.
  static constexpr pc::Picoseconds kStartStretch = pc::Milliseconds(30'000);
  // How long the timeline stays over the picture after the last move.
  static constexpr std::int64_t kTimelineShownNs = 2'000'000'000;

  WindowSession(WindowDisplay& display, SoundOutput& sound, ScreenshotFiles& screenshots)
      : display_(display),
        sound_(sound),
        screenshots_(screenshots),
        watch_(display.sdl_window()),
        releases_(display.sdl_window()) {}

  // Builds the machine and runs the program on it, with the run's own `keys` (the recorder's
  // script) and from `at_ps` if given, until it exits, the window is closed or destroyed, or a
  // stop signal arrives.
  pc::RunResult Run(const pc::MachineProfile& profile, pc::Machine::ProgramEntry entry,
                    std::vector<host::ScriptedKey> keys = {},
                    std::optional<pc::Picoseconds> at_ps = std::nullopt);
  // The recorder's command that re-creates the moment the window shows: its folder, the keys
  // before it (the run's and the viewer's, with their machine times) and a shot of that moment
  // as shown, which is the window's Ctrl+F5 screenshot of it.
  std::string MomentLine() const;
  // True when the run ended because another client destroyed the window.
  bool window_gone() const { return watch_.window_gone(); }

 protected:
  void HandleFrame(const pc::Frame& frame, bool changed) override;
  void HandleSamples(std::span<const std::int16_t> samples) override;
  pc::Picoseconds Step(pc::Picoseconds now_ps) override;
  void HandleSeekDone() override;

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
  // True when the key is one of the moves through the run and has been acted on.
  bool TakeMoveKey(const SDL_KeyboardEvent& key);
  void SeekBy(pc::Picoseconds step_ps, bool forward);
  void StepFrame(bool forward);
  void StartRewind();
  void StopRewind();
  // Shows the rewind's pictures on their schedule until they run out (then asks for the next
  // stretch back) or the key is let go of.
  void ShowRewind();
  // Where the next stretch back ends: the oldest picture shown, or, when the last stretch held
  // none, its start; 0 at the run's start.
  pc::Picoseconds NextRewindStretch() const;
  // The timeline over the picture for the next two seconds, standing at `now_ps`.
  void ShowTimeline(pc::Picoseconds now_ps);
  void UpdateTimeline(pc::Picoseconds now_ps);
  void WriteMomentLine();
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
  std::filesystem::path folder_;                // the program's, for the moment line
  std::optional<pc::Picoseconds> start_at_ps_;  // --at, until the run is there
  std::int64_t timeline_until_ns_ = 0;          // the timeline shows until then
  bool rewinding_ = false;
  std::size_t rewind_next_ = 0;  // the next of rewind_pictures() to show
  std::int64_t next_rewind_picture_ns_ = 0;
  pc::Picoseconds rewind_shown_ps_ = -1;   // the last rewind picture shown
  pc::Picoseconds rewind_before_ps_ = 0;   // the end of the stretch asked for last
  std::set<SDL_Scancode> swallowed_keys_;  // host keys down, whose release the machine must not see
};

}  // namespace window
