// SPDX-License-Identifier: GPL-2.0-or-later
// Machine time: an integer count of picoseconds, fine enough for every dot clock and sample rate.
#pragma once

#include <cstdint>

namespace pc {

using Picoseconds = std::int64_t;

inline constexpr Picoseconds kPicosecondsPerSecond = 1'000'000'000'000;
inline constexpr Picoseconds kPicosecondsPerMillisecond = 1'000'000'000;
inline constexpr Picoseconds kPicosecondsPerMicrosecond = 1'000'000;
inline constexpr Picoseconds kNever = INT64_MAX;

constexpr Picoseconds Microseconds(std::int64_t count) {
  return count * kPicosecondsPerMicrosecond;
}
constexpr Picoseconds Milliseconds(std::int64_t count) {
  return count * kPicosecondsPerMillisecond;
}
constexpr double ToSeconds(Picoseconds time_ps) {
  return static_cast<double>(time_ps) / static_cast<double>(kPicosecondsPerSecond);
}

// The time of the nth event of a clock that runs `count_per_event` cycles of `rate_hz` per
// event, computed from n each time so that nothing accumulates (no drift over hours).
__extension__ using WideInteger = __int128;  // products of cycle counts and 10^12 need 128 bits

constexpr Picoseconds EventTime(std::int64_t n, std::int64_t cycles_per_event,
                                std::int64_t rate_hz) {
  const WideInteger cycles = static_cast<WideInteger>(n) * cycles_per_event;
  return static_cast<Picoseconds>(cycles * kPicosecondsPerSecond / rate_hz);
}

}  // namespace pc
