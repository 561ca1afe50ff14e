// SPDX-License-Identifier: GPL-2.0-or-later
// The timer tick over long runs: exact moments without drift, with the BIOS count and the user
// hook int 1Ch keeping step.
#include <gtest/gtest.h>

#include <vector>

#include "pc/program_interface/delay.h"
#include "pc/program_interface/interrupts.h"
#include "tests/pc/core/test_machine.h"

namespace {

using pc_test::BiosTickCount;
using pc_test::ExpectedTickTime;

std::vector<pc::Picoseconds> tick_times;
pc::FarPointer bios_timer;
int user_hook_calls = 0;

void RecordTickAndChain(pc::Registers& registers) {
  tick_times.push_back(pc::CurrentMachine().now_ps());
  pc::CurrentMachine().CallFar(bios_timer, registers);
}

void CountUserHook(pc::Registers&) {
  ++user_hook_calls;
}

class TimerTickTest : public ::testing::Test {
 protected:
  TimerTickTest() : machine_(pc_test::BuildCoreMachine()), scope_(*machine_) {
    tick_times.clear();
    user_hook_calls = 0;
    bios_timer = pc::GetInterruptVector(0x08);
    pc::SetInterruptVector(0x08, pc::CodeAddress(RecordTickAndChain));
    pc::SetInterruptVector(0x1C, pc::CodeAddress(CountUserHook));
  }

  std::unique_ptr<pc::Machine> machine_;
  pc::CurrentMachineScope scope_;
};

TEST_F(TimerTickTest, TicksOfAnHourFallOnTheirExactMoments) {
  // The program runs a calibrated delay loop for an hour; the ticks' handlers come on top.
  while (machine_->now_ps() < 3600 * pc::kPicosecondsPerSecond) pc::RunDelayLoop(1'000);

  // 3,600 s x 1,193,182 Hz / 65,536 = 65,543.02 ticks.
  constexpr std::uint32_t kTicksInAnHour = 65'543;
  ASSERT_EQ(tick_times.size(), kTicksInAnHour);
  for (std::size_t i = 0; i < tick_times.size(); ++i) {
    const auto n = static_cast<std::int64_t>(i + 1);
    if (tick_times[i] != ExpectedTickTime(n)) {
      FAIL() << "tick " << n << " at " << tick_times[i] << " ps, not " << ExpectedTickTime(n);
    }
  }
  EXPECT_EQ(BiosTickCount(*machine_), kTicksInAnHour);
  EXPECT_EQ(user_hook_calls, static_cast<int>(kTicksInAnHour));
}

}  // namespace
