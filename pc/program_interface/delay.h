// SPDX-License-Identifier: GPL-2.0-or-later
// Time spent by the program itself in a counted loop; it is the only computation that costs
// machine time, and costs exactly its length.
#pragma once

#include <cstdint>

namespace pc {

// The time one iteration of a calibrated delay loop takes.
inline constexpr std::int64_t kDelayLoopIterationNanoseconds = 1000;

// Runs `iterations` iterations of the delay loop.
void RunDelayLoop(std::uint32_t iterations);

}  // namespace pc
