// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard controller: scan code bytes reach port 60h one at a time, a byte time after the
// previous one was read, each raising IRQ 1; port 64h shows when a byte waits.
#include <gtest/gtest.h>

#include <vector>

#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/ports.h"
#include "tests/pc/core/test_machine.h"

namespace {

using pc::Microseconds;
using pc::Milliseconds;
using pc::Picoseconds;

constexpr Picoseconds kByteTime = pc::KeyboardController::kByteInterval;

struct ByteRead {
  Picoseconds delivered_ps = 0;
  std::uint8_t code = 0;
  bool operator==(const ByteRead&) const = default;
};

std::vector<ByteRead> bytes_read;

// A handler of the program's own, in place of the BIOS's: read the byte, acknowledge.
void ReadScanCode(pc::Registers&) {
  const Picoseconds delivered = pc::CurrentMachine().now_ps();
  bytes_read.push_back({delivered, pc::InPort(0x60)});
  pc::OutPort(0x20, 0x20);
}

class KeyboardControllerTest : public ::testing::Test {
 protected:
  KeyboardControllerTest() : machine_(pc_test::BuildCoreMachine()), scope_(*machine_) {
    bytes_read.clear();
    pc::SetInterruptVector(0x09, pc::CodeAddress(ReadScanCode));
  }

  void Schedule(Picoseconds time_ps, std::vector<std::uint8_t> codes) {
    machine_->keyboard().Schedule(time_ps, codes);
  }
  void BusyWaitUntil(Picoseconds time_ps) {
    while (machine_->now_ps() < time_ps) pc::InPort(pc_test::kUnclaimedPort);
  }
  bool OutputFull() { return (pc::InPort(0x64) & 0x01) != 0; }

  std::unique_ptr<pc::Machine> machine_;
  pc::CurrentMachineScope scope_;
};

TEST_F(KeyboardControllerTest, EachByteFollowsAByteTimeAfterThePreviousWasRead) {
  Schedule(Milliseconds(10), {0xE0, 0x48, 0xE0, 0xC8});  // grey up: press and release
  BusyWaitUntil(Milliseconds(20));
  // The handler reads a port access after it was entered; the next byte comes a byte time later.
  const Picoseconds read_delay = pc::kPortAccessTime;
  const Picoseconds first = Milliseconds(10);
  EXPECT_EQ(bytes_read, (std::vector<ByteRead>{
                            {first, 0xE0},
                            {first + read_delay + kByteTime, 0x48},
                            {first + 2 * (read_delay + kByteTime), 0xE0},
                            {first + 3 * (read_delay + kByteTime), 0xC8},
                        }));
}

TEST_F(KeyboardControllerTest, EventsAtOneMomentKeepTheirOrder) {
  Schedule(Milliseconds(5), {0x1E});
  Schedule(Milliseconds(5), {0x9E});
  Schedule(Milliseconds(5), {0x30});
  BusyWaitUntil(Milliseconds(20));
  ASSERT_EQ(bytes_read.size(), 3u);
  EXPECT_EQ(bytes_read[0].code, 0x1E);
  EXPECT_EQ(bytes_read[1].code, 0x9E);
  EXPECT_EQ(bytes_read[2].code, 0x30);
}

TEST_F(KeyboardControllerTest, AnUnreadByteHoldsTheNextBack) {
  pc::DisableInterrupts();
  Schedule(Milliseconds(1), {0x1E});
  Schedule(Milliseconds(2), {0x30});
  EXPECT_FALSE(OutputFull());
  BusyWaitUntil(Milliseconds(10));
  ASSERT_TRUE(OutputFull());
  EXPECT_EQ(pc::InPort(0x60), 0x1E);
  EXPECT_FALSE(OutputFull());
  EXPECT_TRUE(machine_->interrupts().IsPending(1));  // one request for both bytes so far

  BusyWaitUntil(machine_->now_ps() + kByteTime);
  ASSERT_TRUE(OutputFull());
  EXPECT_EQ(pc::InPort(0x60), 0x30);
  EXPECT_TRUE(bytes_read.empty());  // nothing was delivered with interrupts disabled
}

}  // namespace
