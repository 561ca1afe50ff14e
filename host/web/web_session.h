// SPDX-License-Identifier: GPL-2.0-or-later
// One run in the web page: a host session whose round is its pacer, with the timeline on. The
// program runs on its fiber; the page's waits happen off it, in Run's loop, between the session's
// turns. Paced, the pacer draws the newest frame whose time has come, gives the page its turn
// until the display's next refresh, then takes the page's keys and lets the machine run up to
// the page's clock; fast, it runs unpaced and only lets the browser have its turn now and then.
// The page's moves (seeks, frame steps, rewind) are carried out at the next turn.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/common/host_session.h"
#include "host/common/key_script.h"
#include "host/web/canvas_picture.h"
#include "pc/core/machine.h"
#include "pc/core/profile.h"

namespace web {

struct SessionOptions {
  std::vector<host::ScriptedKey> keys;
  pc::Picoseconds stop_ps = pc::kNever;  // the machine halts at this time, its frame on display
  bool fast = false;                     // unpaced, and silent
  std::optional<pc::Picoseconds> at_ps;  // the run opens at this moment
};

// What the page reads of the timeline, as vornask_timeline lays it out.
struct TimelineView {
  double now_seconds = 0;       // the moment on display
  double furthest_seconds = 0;  // as far as the run has got on this branch
  bool moving = false;          // a move asked for or under way
  bool rewinding = false;
  // The start of each of the run's parts (credit, intro, NFO, greetings, end), -1 when the run
  // has not reached it.
  double part_starts[5] = {-1, -1, -1, -1, -1};
};

class WebSession : public host::HostSession {
 public:
  // A wait of the page that ends at its next refresh (a wait of 0 is only a turn of its loop).
  static constexpr double kNextRefresh = 1e-6;
  // The least the machine runs between two wakes of the pacer.
  static constexpr pc::Picoseconds kLeastStep = pc::Milliseconds(1);
  // In the fast mode, how often the pacer looks at the page, in machine time.
  static constexpr pc::Picoseconds kFastWakeInterval = pc::Milliseconds(20);
  // Further behind the clock than this, the page has stalled: machine time goes on from where it
  // is instead of racing to catch up.
  static constexpr double kMaxLagSeconds = 0.1;
  // In the fast mode, the browser gets a turn after this much work.
  static constexpr double kFastSliceMs = 12.0;
  // Rewind plays the run backwards at twice its speed, a picture every 1/30 s of machine time:
  // at a 60 Hz display a new picture at every refresh.
  static constexpr double kRewindSpeed = 2.0;
  static constexpr pc::Picoseconds kRewindSpacing = pc::kPicosecondsPerSecond / 30;
  // A stall while the next stretch is made does not count as rewind time: no picture is passed
  // over for it.
  static constexpr double kRewindLongestStepMs = 50.0;

  explicit WebSession(SessionOptions options) : options_(std::move(options)) {}

  // Builds the machine and runs the program on it until it exits or is stopped, giving the page
  // its turns.
  pc::RunResult Run(const pc::MachineProfile& profile, pc::Machine::ProgramEntry entry);

  // From the page, between the pacer's rounds; taken at the next one.
  void QueueKey(int usage, bool pressed, bool repeat);
  void QueueReleaseOfHeldKeys();
  void QueueRewind(bool held);
  void SetOutputSize(int width, int height);
  // Puts the frame on display on the canvas, as far as it changed since the last draw.
  void Draw();

  // The frame on display: the newest, or while rewinding the picture shown.
  const pc::Frame* shown_frame() const;
  TimelineView timeline_view() const;
  // The moment that names the frame on display, as the page's link and screenshots give it.
  pc::Picoseconds link_moment_ps() const;

  double machine_seconds() const;
  std::uint64_t samples_played() const { return samples_played_; }
  // Frames the machine finished, and those of them that went on display at a refresh (a frame
  // like the one before counts as shown, though nothing needed drawing).
  std::uint64_t frames_made() const { return frames_seen(); }
  std::uint64_t pictures_shown() const { return pictures_shown_; }

 protected:
  void HandleFrame(const pc::Frame& frame, bool changed) override;
  void HandleSamples(std::span<const std::int16_t> samples) override;
  void HandleSeekDone() override;
  pc::Picoseconds Step(pc::Picoseconds now_ps) override;

 private:
  struct PageEvent {
    enum class Kind { kKey, kReleaseAll, kRewind };
    Kind kind = Kind::kKey;
    int usage = 0;
    bool pressed = false;  // a key's, or the rewind button's
    bool repeat = false;
  };

  void TakePageEvents();
  void HandOverSamples();
  // The page's turn after this step, with a wait of `seconds`.
  void WaitAfterStep(double seconds);
  // Returns the moment the machine is to run up to next.
  pc::Picoseconds Pace(pc::Picoseconds now_ps);
  // While the rewind button is held: the picture of the moment, or the next stretch asked for.
  pc::Picoseconds StepRewind(pc::Picoseconds now_ps);
  void AskForRewindStretch(pc::Picoseconds before_ps);
  void ShowRewindPicture(const pc::Frame& frame);

  SessionOptions options_;
  std::optional<pc::Picoseconds> opening_at_ps_;  // asked for at the first step
  bool clock_anchored_ = false;
  double last_turn_ms_ = 0;

  // The page's turn: what the session asked for, and how the wait ended.
  double wait_seconds_ = 0;
  int wait_result_ = 0;
  bool waited_ = false;     // the step before gave the page its turn; this one runs to the clock
  bool move_shown_ = true;  // the frame of the last move is on the canvas (and the page told)

  CanvasPicture canvas_;
  bool change_told_ = false;  // the page knows of a change not yet drawn
  std::uint64_t pictures_shown_ = 0;
  std::optional<std::uint64_t> last_shown_frame_;  // the number of the frame on display

  bool rewind_held_ = false;
  bool rewinding_ = false;
  double rewind_position_seconds_ = 0;  // the moment rewind has got back to
  double rewind_last_ms_ = 0;
  pc::Picoseconds rewind_stretch_start_ps_ = 0;  // where the stretch of rewind_pictures() begins
  std::optional<pc::Frame> rewind_shown_;        // the rewind picture on display
  std::vector<std::uint8_t> all_rows_;

  std::vector<std::int16_t> pending_samples_;
  std::uint64_t samples_made_ = 0;  // the run's count of the first pending sample
  std::uint64_t samples_played_ = 0;

  std::vector<PageEvent> page_events_;
};

}  // namespace web
