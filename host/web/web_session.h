// SPDX-License-Identifier: GPL-2.0-or-later
// One run in the web page: a host session whose round is its pacer. Paced, each round takes the
// page's keys, hands on the sound and waits until the page's clock has caught up with machine time;
// fast, it runs unpaced and only lets the browser have its turn now and then, to draw and to take
// input. The page draws the newest frame at its own refresh.
#pragma once

#include <cstdint>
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
  // How often the pacer looks at the page, in machine time: the most the machine runs ahead of
  // the clock. Each look is a wake-up of the page, which costs more than the work between them;
  // the picture needs none, for the page draws the newest frame at its own refresh.
  static constexpr pc::Picoseconds kPacerInterval = pc::Milliseconds(20);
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
  void Pace(pc::Picoseconds now_ps);

  SessionOptions options_;
  bool clock_anchored_ = false;
  double last_turn_ms_ = 0;

  CanvasPicture canvas_;
  bool change_told_ = false;  // the page knows of a change not yet drawn

  std::vector<std::int16_t> pending_samples_;
  std::uint64_t samples_made_ = 0;  // every sample of the run, handed on or not
  std::uint64_t samples_played_ = 0;

  std::vector<KeyEvent> page_events_;
};

}  // namespace web
