// SPDX-License-Identifier: GPL-2.0-or-later
// Reads a device vouches for: repeated reads of one port are answered by the machine itself while
// the device says the value holds, and go to the device again after a write, a call into code, a
// timed event or the end of the guarantee. Each read costs its bus cycle either way, also in a busy
// wait that the machine runs as one call.
#include <gtest/gtest.h>

#include <memory>

#include "pc/program_interface/interrupts.h"
#include "tests/pc/core/test_machine.h"

namespace {

using pc::kPortAccessTime;
using pc::Microseconds;
using pc::Picoseconds;

constexpr std::uint16_t kSteadyPort = 0x0300;

// Answers the number of reads it has seen, and guarantees that value for 10 us from each read.
class CountingPort : public pc::PortDevice {
 public:
  explicit CountingPort(pc::Machine& machine) : machine_(machine) {}
  std::uint8_t ReadPort(std::uint16_t) override { return static_cast<std::uint8_t>(++reads_); }
  void WritePort(std::uint16_t, std::uint8_t) override {}
  std::uint8_t ReadPortSteady(std::uint16_t port, Picoseconds& steady_until_ps) override {
    steady_until_ps = machine_.now_ps() + Microseconds(10);
    return ReadPort(port);
  }
  int reads() const { return reads_; }

 private:
  pc::Machine& machine_;
  int reads_ = 0;
};

class SteadyReadTest : public ::testing::Test {
 protected:
  SteadyReadTest() {
    machine_->DisableInterrupts();
    machine_->ports().Claim(kSteadyPort, kSteadyPort, &device_);
  }
  std::unique_ptr<pc::Machine> machine_ = pc_test::BuildCoreMachine();
  CountingPort device_{*machine_};
};

TEST_F(SteadyReadTest, RepeatsAreAnsweredWithinTheGuaranteeAndCostTheirTime) {
  const Picoseconds start_ps = machine_->now_ps();
  for (int read = 0; read < 10; ++read) EXPECT_EQ(machine_->In(kSteadyPort), 1);
  EXPECT_EQ(device_.reads(), 1);
  EXPECT_EQ(machine_->now_ps() - start_ps, 10 * kPortAccessTime);
  // The eleventh read lands where the guarantee ends.
  EXPECT_EQ(machine_->In(kSteadyPort), 2);
}

TEST_F(SteadyReadTest, WritesAndOtherPortsEndTheGuarantee) {
  machine_->In(kSteadyPort);
  machine_->Out(pc_test::kUnclaimedPort, 0);
  EXPECT_EQ(machine_->In(kSteadyPort), 2);
  machine_->OutWord(pc_test::kUnclaimedPort, 0);
  EXPECT_EQ(machine_->In(kSteadyPort), 3);
  machine_->OutFromFirmware(pc_test::kUnclaimedPort, 0);
  EXPECT_EQ(machine_->In(kSteadyPort), 4);
  machine_->In(pc_test::kUnclaimedPort);
  EXPECT_EQ(machine_->In(kSteadyPort), 5);
  machine_->InFromFirmware(pc_test::kUnclaimedPort);
  EXPECT_EQ(machine_->In(kSteadyPort), 6);
  // Firmware that touches no port leaves the answer as it was.
  pc::Registers registers;
  registers.set_ah(0x01);  // keyboard status
  machine_->CallInterrupt(0x16, registers);
  EXPECT_EQ(machine_->In(kSteadyPort), 6);
}

TEST_F(SteadyReadTest, ADeviceWokenEarlierEndsTheGuaranteeAtItsMoment) {
  class Sleeper : public pc::TimedDevice {
   public:
    pc::Picoseconds RunUntil(pc::Picoseconds) override { return pc::kNever; }
    void WakeAt(pc::Picoseconds time_ps) { TimedDevice::WakeAt(time_ps); }
  } sleeper;
  machine_->AddTimedDevice(&sleeper);
  EXPECT_EQ(machine_->In(kSteadyPort), 1);
  sleeper.WakeAt(machine_->now_ps() + 3 * kPortAccessTime);
  EXPECT_EQ(machine_->In(kSteadyPort), 1);
  EXPECT_EQ(machine_->In(kSteadyPort), 1);
  EXPECT_EQ(machine_->In(kSteadyPort), 2);  // this read reaches the wake-up
}

TEST_F(SteadyReadTest, ATimedEventEndsTheGuarantee) {
  // Just before the first timer tick, whose moment the machine must step through.
  machine_->AdvanceTo(pc::IntervalTimer::TickTime(1) - 2 * kPortAccessTime);
  EXPECT_EQ(machine_->In(kSteadyPort), 1);
  EXPECT_EQ(machine_->In(kSteadyPort), 2);
  EXPECT_GE(machine_->now_ps(), pc::IntervalTimer::TickTime(1));
  EXPECT_EQ(machine_->timer().ticks_raised(), 1);
}

// A status bit that flips every `half_period`, guaranteed until its next flip, in bit 3 of a value
// that also counts the device's reads in bits 4-7.
class SquareWavePort : public pc::PortDevice {
 public:
  SquareWavePort(pc::Machine& machine, Picoseconds half_period_ps)
      : machine_(machine), half_period_ps_(half_period_ps) {}
  std::uint8_t ReadPort(std::uint16_t) override {
    ++reads_;
    const bool high = (machine_.now_ps() / half_period_ps_) % 2 != 0;
    return static_cast<std::uint8_t>((reads_ & 0x0F) << 4 | (high ? 0x08 : 0));
  }
  void WritePort(std::uint16_t, std::uint8_t) override {}
  std::uint8_t ReadPortSteady(std::uint16_t port, Picoseconds& steady_until_ps) override {
    steady_until_ps = (machine_.now_ps() / half_period_ps_ + 1) * half_period_ps_;
    return ReadPort(port);
  }
  int reads() const { return reads_; }

 private:
  pc::Machine& machine_;
  Picoseconds half_period_ps_;
  int reads_ = 0;
};

TEST(BusyWaitTest, EndsAtTheReadAndTimeOfALoopOfReads) {
  struct Case {
    const char* what;
    Picoseconds half_period_ps;
    std::uint8_t mask;
    std::uint8_t wanted;
    // With 0 and no interrupts, each guarantee ends on a read's own boundary.
    Picoseconds start_offset_ps;
    bool interrupts;
  };
  const Case cases[] = {
      {"a bit set, over several timer ticks", pc::Milliseconds(70), 0x08, 0x08, 0, true},
      {"a bit clear", pc::Milliseconds(7), 0x08, 0x00, 123, true},
      {"on the reads' boundaries", pc::Milliseconds(7), 0x08, 0x08, 0, false},
      {"flips shorter than a read", Picoseconds{300'000}, 0x08, 0x08, 0, true},
      {"a count of reads", Microseconds(23), 0xF0, 0x50, 123, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto looped = pc_test::BuildCoreMachine();
    auto waited = pc_test::BuildCoreMachine();
    SquareWavePort looped_port(*looped, c.half_period_ps);
    SquareWavePort waited_port(*waited, c.half_period_ps);
    looped->ports().Claim(kSteadyPort, kSteadyPort, &looped_port);
    waited->ports().Claim(kSteadyPort, kSteadyPort, &waited_port);
    // With interrupts, the BIOS takes the timer's ticks in the middle of the waits, the first
    // within a millisecond.
    for (pc::Machine* machine : {looped.get(), waited.get()}) {
      if (c.interrupts) {
        machine->EnableInterrupts();
      } else {
        machine->DisableInterrupts();
      }
      machine->AdvanceTo(pc::Milliseconds(54) + c.start_offset_ps);
    }
    for (int wait = 0; wait < 6; ++wait) {
      const std::uint8_t wanted = wait % 2 == 0 ? c.wanted : static_cast<std::uint8_t>(~c.wanted);
      std::uint8_t value = 0;
      do {
        value = looped->In(kSteadyPort);
      } while ((value & c.mask) != (wanted & c.mask));
      EXPECT_EQ(waited->InUntil(kSteadyPort, c.mask, wanted & c.mask), value) << "wait " << wait;
      EXPECT_EQ(waited->now_ps(), looped->now_ps()) << "wait " << wait;
      EXPECT_EQ(waited_port.reads(), looped_port.reads()) << "wait " << wait;
    }
    EXPECT_EQ(waited->timer().ticks_raised(), looped->timer().ticks_raised());
  }
}

}  // namespace
