// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps machine time on the wall clock: says how long to sleep so that the machine is never ahead,
// and moves its origin when the host has fallen far behind, so that machine time goes on from
// where it was instead of racing to catch up.
#pragma once

#include <cstdint>

#include "pc/core/time.h"

namespace window {

class RealTimeClock {
 public:
  // Further behind than this, the host has stalled (a slow machine, a suspended process).
  static constexpr std::int64_t kMaxLagNs = 100'000'000;

  // Machine time `machine_ps` has been reached at wall time `wall_ns` (any monotonic origin).
  // Returns how long to sleep until the wall clock has caught up (0 when it has).
  std::int64_t SleepNeededNs(pc::Picoseconds machine_ps, std::int64_t wall_ns);

  // Takes the next moment as the new origin: machine time stood still on purpose (a pause), and
  // goes on from there without counting as a stall.
  void Resume() { anchored_ = false; }

  // How many times the origin was moved because the host fell behind.
  int restart_count() const { return restart_count_; }

 private:
  void Anchor(pc::Picoseconds machine_ps, std::int64_t wall_ns) {
    origin_machine_ps_ = machine_ps;
    origin_wall_ns_ = wall_ns;
  }

  bool anchored_ = false;
  pc::Picoseconds origin_machine_ps_ = 0;
  std::int64_t origin_wall_ns_ = 0;
  int restart_count_ = 0;
};

}  // namespace window
