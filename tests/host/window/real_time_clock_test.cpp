// SPDX-License-Identifier: GPL-2.0-or-later
// The wall-clock pacing rule: sleep while the machine is ahead, go on at once while it is behind,
// and after a stall start again from where machine time stands.
#include "host/window/real_time_clock.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kMs = 1'000'000;  // nanoseconds

TEST(RealTimeClock, SleepsTheMachinesLeadAndRestartsAfterAStall) {
  window::RealTimeClock clock;
  struct Step {
    pc::Picoseconds machine_ps;
    std::int64_t wall_ns;
    std::int64_t sleep_ns;
    int restarts;
  };
  const std::int64_t start = 5'000 * kMs;  // the wall clock's origin is arbitrary
  const Step steps[] = {
      {pc::Milliseconds(10), start, 0, 0},                    // the origin
      {pc::Milliseconds(12), start, 2 * kMs, 0},              // 2 ms ahead: sleep it
      {pc::Milliseconds(12), start + 2 * kMs, 0, 0},          // caught up
      {pc::Milliseconds(14), start + 3 * kMs, 1 * kMs, 0},    //
      {pc::Milliseconds(16), start + 50 * kMs, 0, 0},         // behind: no sleep, no jump
      {pc::Milliseconds(18), start + 108 * kMs, 0, 0},        // 100 ms behind: still going
      {pc::Milliseconds(20), start + 300 * kMs, 0, 1},        // stalled: a new origin
      {pc::Milliseconds(22), start + 300 * kMs, 2 * kMs, 1},  // paced from the new origin
      {pc::Milliseconds(30), start + 305 * kMs, 5 * kMs, 1},  //
  };
  for (const Step& step : steps) {
    EXPECT_EQ(clock.SleepNeededNs(step.machine_ps, step.wall_ns), step.sleep_ns)
        << "machine " << step.machine_ps / pc::kPicosecondsPerMillisecond << " ms";
    EXPECT_EQ(clock.restart_count(), step.restarts);
  }
}

// After a pause the wall clock has run on alone: machine time goes on from where it stood, without
// racing to catch up and without counting a stall.
TEST(RealTimeClock, ResumeTakesTheNextMomentAsTheOrigin) {
  window::RealTimeClock clock;
  clock.SleepNeededNs(pc::Milliseconds(10), 0);
  clock.Resume();
  EXPECT_EQ(clock.SleepNeededNs(pc::Milliseconds(12), 5'000 * kMs), 0);
  EXPECT_EQ(clock.SleepNeededNs(pc::Milliseconds(15), 5'001 * kMs), 2 * kMs);
  EXPECT_EQ(clock.restart_count(), 0);
}

}  // namespace
