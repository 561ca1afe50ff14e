// SPDX-License-Identifier: GPL-2.0-or-later
// The OPL2's clocks: its sample rate and the units of its two timers, and when sample n falls.
#pragma once

#include <cstdint>

#include "pc/core/time.h"

namespace pc {

// 3.579545 MHz / 72: one sample per cycle of the chip's operator sequence.
inline constexpr std::int64_t kOplSampleRateHz = 49'716;
inline constexpr Picoseconds kOplTimer1Unit = Microseconds(80);
inline constexpr Picoseconds kOplTimer2Unit = Microseconds(320);

// Sample n is due at n / 49,716 s (rounded down to the picosecond).
constexpr Picoseconds OplSampleTime(std::int64_t sample) {
  return EventTime(sample, 1, kOplSampleRateHz);
}

// How many samples fall before `time_ps`: those a write at that moment no longer changes.
constexpr std::int64_t OplSamplesBefore(Picoseconds time_ps) {
  if (time_ps <= 0) return 0;
  std::int64_t count = static_cast<std::int64_t>(static_cast<WideInteger>(time_ps) *
                                                 kOplSampleRateHz / kPicosecondsPerSecond);
  while (OplSampleTime(count) < time_ps) ++count;
  while (count > 0 && OplSampleTime(count - 1) >= time_ps) --count;
  return count;
}

}  // namespace pc
