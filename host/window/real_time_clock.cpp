// SPDX-License-Identifier: GPL-2.0-or-later
// The wall-clock moment of each machine moment, from one origin until the host stalls.
#include "host/window/real_time_clock.h"

namespace window {

std::int64_t RealTimeClock::SleepNeededNs(pc::Picoseconds machine_ps, std::int64_t wall_ns) {
  if (!anchored_) {
    Anchor(machine_ps, wall_ns);
    anchored_ = true;
    return 0;
  }
  const std::int64_t due_wall_ns = origin_wall_ns_ + (machine_ps - origin_machine_ps_) / 1000;
  const std::int64_t ahead_ns = due_wall_ns - wall_ns;
  if (ahead_ns < -kMaxLagNs) {
    Anchor(machine_ps, wall_ns);
    ++restart_count_;
    return 0;
  }
  return ahead_ns > 0 ? ahead_ns : 0;
}

}  // namespace window
