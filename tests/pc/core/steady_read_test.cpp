// Reads a device vouches for: repeated reads of one port are answered by the machine itself while
// the device says the value holds, and go to the device again after a write, a call into code, a
// timed event or the end of the promise. Each read costs its bus cycle either way.
#include <gtest/gtest.h>

#include <memory>

#include "pc/cpu/interrupts.h"
#include "tests/pc/core/test_machine.h"

namespace {

using pc::kPortAccessTime;
using pc::Microseconds;
using pc::Picoseconds;

constexpr std::uint16_t kSteadyPort = 0x0300;

// Answers the number of reads it has seen, and promises that value for 10 us from each read.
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

TEST_F(SteadyReadTest, RepeatsAreAnsweredWithinThePromiseAndCostTheirTime) {
  const Picoseconds start_ps = machine_->now_ps();
  for (int read = 0; read < 10; ++read) EXPECT_EQ(machine_->In(kSteadyPort), 1);
  EXPECT_EQ(device_.reads(), 1);
  EXPECT_EQ(machine_->now_ps() - start_ps, 10 * kPortAccessTime);
  // The eleventh read lands where the promise ends.
  EXPECT_EQ(machine_->In(kSteadyPort), 2);
}

TEST_F(SteadyReadTest, WritesCallsAndOtherPortsEndThePromise) {
  machine_->In(kSteadyPort);
  machine_->Out(pc_test::kUnclaimedPort, 0);
  EXPECT_EQ(machine_->In(kSteadyPort), 2);
  machine_->OutWord(pc_test::kUnclaimedPort, 0);
  EXPECT_EQ(machine_->In(kSteadyPort), 3);
  pc::Registers registers;
  registers.set_ah(0x01);  // keyboard status: firmware runs in between
  machine_->CallInterrupt(0x16, registers);
  EXPECT_EQ(machine_->In(kSteadyPort), 4);
  machine_->In(pc_test::kUnclaimedPort);
  EXPECT_EQ(machine_->In(kSteadyPort), 5);
  machine_->ForgetSteadyRead();
  EXPECT_EQ(machine_->In(kSteadyPort), 6);
}

TEST_F(SteadyReadTest, ATimedEventEndsThePromise) {
  // Just before the first timer tick, whose moment the machine must step through.
  machine_->AdvanceTo(pc::IntervalTimer::TickTime(1) - 2 * kPortAccessTime);
  EXPECT_EQ(machine_->In(kSteadyPort), 1);
  EXPECT_EQ(machine_->In(kSteadyPort), 2);
  EXPECT_GE(machine_->now_ps(), pc::IntervalTimer::TickTime(1));
  EXPECT_EQ(machine_->timer().ticks_raised(), 1);
}

}  // namespace
