// SPDX-License-Identifier: GPL-2.0-or-later
// The BIOS timer tick: the day's count at 0040:006Ch wraps at midnight and sets the overflow
// flag, and every tick calls the user hook int 1Ch.
#include <gtest/gtest.h>

#include "pc/build_machine.h"
#include "pc/program_interface/interrupts.h"
#include "tests/pc/core/test_machine.h"

namespace {

using pc_test::BiosTickCount;
using pc_test::ExpectedTickTime;

int user_hook_calls = 0;

void CountUserHook(pc::Registers&) {
  ++user_hook_calls;
}

TEST(TimerBiosTest, CountRollsOverAtMidnight) {
  auto machine = pc::BuildMachine({});
  pc::CurrentMachineScope scope(*machine);
  user_hook_calls = 0;
  pc::SetInterruptVector(0x1C, pc::CodeAddress(CountUserHook));

  pc_test::SetBiosTickCount(*machine, pc::bda::kTicksPerDay - 1);
  machine->AdvanceTo(ExpectedTickTime(1));
  EXPECT_EQ(BiosTickCount(*machine), 0u);
  EXPECT_EQ(pc_test::BiosDataByte(*machine, pc::bda::kTimerOverflow), 1);
  EXPECT_EQ(user_hook_calls, 1);

  // The flag stays for DOS to read and clear; the count goes on from 0.
  machine->AdvanceTo(ExpectedTickTime(2));
  EXPECT_EQ(BiosTickCount(*machine), 1u);
  EXPECT_EQ(pc_test::BiosDataByte(*machine, pc::bda::kTimerOverflow), 1);
  EXPECT_EQ(user_hook_calls, 2);
}

}  // namespace
