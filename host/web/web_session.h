// SPDX-License-Identifier: GPL-2.0-or-later
// One run in the web page: a host session whose round is its pacer. Paced, the pacer wakes at each
// of the display's refreshes: it takes the page's keys, hands on the sound, puts the newest frame
// whose time has come on the canvas, and lets the machine run up to the page's clock before the
// next refresh; fast, it runs unpaced and only lets the browser have its turn now and then, to
// draw and to take input.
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

  explicit WebSession(SessionOptions options) : options_(std::move(options)) {}

  // Builds the machine and runs the program on it until it exits or is stopped.
  pc::RunResult Run(const pc::MachineProfile& profile, pc::Machine::ProgramEntry entry);

  // From the page, between the pacer's rounds; taken at the next one.
  void QueueKey(int usage, bool pressed, bool repeat);
  void QueueReleaseOfHeldKeys();
  void SetOutputSize(int width, int height);
  // Puts the frame on display on the canvas, as far as it changed since the last draw.
  void Draw();

  double machine_seconds() const;
  std::uint64_t samples_played() const { return samples_played_; }
  // Frames the machine finished, and those of them that went on display at a refresh (a frame
  // like the one before counts as shown, though nothing needed drawing).
  std::uint64_t frames_made() const { return frames_seen(); }
  std::uint64_t pictures_shown() const { return pictures_shown_; }

 protected:
  void HandleFrame(const pc::Frame& frame, bool changed) override;
  void HandleSamples(std::span<const std::int16_t> samples) override;
  pc::Picoseconds Step(pc::Picoseconds now_ps) override;

 private:
  struct KeyEvent {
    int usage = 0;
    bool pressed = false;
    bool repeat = false;
    bool release_all = false;
  };

  void TakePageEvents();
  void HandOverSamples();
  // Returns the moment the machine is to run up to next.
  pc::Picoseconds Pace(pc::Picoseconds now_ps);

  SessionOptions options_;
  bool clock_anchored_ = false;
  double last_turn_ms_ = 0;

  CanvasPicture canvas_;
  bool change_told_ = false;  // the page knows of a change not yet drawn
  std::uint64_t pictures_shown_ = 0;
  std::optional<std::uint64_t> last_shown_frame_;  // the number of the frame on display

  std::vector<std::int16_t> pending_samples_;
  std::uint64_t samples_made_ = 0;  // every sample of the run, handed on or not
  std::uint64_t samples_played_ = 0;

  std::vector<KeyEvent> page_events_;
};

}  // namespace web
