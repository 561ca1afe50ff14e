// SPDX-License-Identifier: GPL-2.0-or-later
// Delivery of hardware interrupts: at their own moment, held by cli or the mask and delivered
// once each in priority order; software interrupts and the interrupt flag; calls to no code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/program_interface/delay.h"
#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/ports.h"
#include "tests/pc/core/test_machine.h"

namespace {

using pc::Milliseconds;
using pc::Picoseconds;
using pc_test::ExpectedTickTime;

// Checks when interrupts reach their handlers, by hooking vectors 08h and 09h with recorders that
// log the vector and machine time and then call the BIOS handlers they replaced. The log and the
// saved vectors are globals, since the handlers are plain functions; the fixture sets them anew
// for each test. Machine time moves on through port reads and delay loops. The fault cases at the
// end do without the fixture and run a program on a machine of their own.
struct Delivery {
  int vector = 0;
  Picoseconds time_ps = 0;
  bool operator==(const Delivery&) const = default;
};

// GoogleTest prints a failed comparison through this; std::dec is needed because std::hex would
// otherwise stay in force for the time.
void PrintTo(const Delivery& delivery, std::ostream* out) {
  *out << "int " << std::hex << delivery.vector << "h at " << std::dec << delivery.time_ps;
}

std::vector<Delivery> deliveries;
pc::FarPointer bios_timer;
pc::FarPointer bios_keyboard;

// The time is logged before the BIOS handler runs, so it is the moment of entry. Without the call
// onward the BIOS tick count that the tests read would stand still.
void RecordTimer(pc::Registers& registers) {
  deliveries.push_back({0x08, pc::CurrentMachine().now_ps()});
  pc::CurrentMachine().CallFar(bios_timer, registers);
}

// The BIOS handler must still run here, as it is what puts the key into the buffer that
// KeysBuffered() measures.
void RecordKeyboard(pc::Registers& registers) {
  deliveries.push_back({0x09, pc::CurrentMachine().now_ps()});
  pc::CurrentMachine().CallFar(bios_keyboard, registers);
}

class InterruptDeliveryTest : public ::testing::Test {
 protected:
  InterruptDeliveryTest() : machine_(pc_test::BuildCoreMachine()), scope_(*machine_) {
    deliveries.clear();
    // The old vectors are read before the new ones are set; the other way round each recorder
    // would call itself without end.
    bios_timer = pc::GetInterruptVector(0x08);
    bios_keyboard = pc::GetInterruptVector(0x09);
    pc::SetInterruptVector(0x08, pc::CodeAddress(RecordTimer));
    pc::SetInterruptVector(0x09, pc::CodeAddress(RecordKeyboard));
  }

  // Each port read takes a little machine time, which is all that moves this loop on. It may end
  // slightly past time_ps, and does nothing if that time has already come.
  void BusyWaitUntil(Picoseconds time_ps) {
    while (machine_->now_ps() < time_ps) pc::InPort(pc_test::kUnclaimedPort);
  }
  // Sends the press alone, with no release, so each call stands for one byte and one key in the
  // buffer.
  void PressA(Picoseconds time_ps) {
    const std::uint8_t make_code = 0x1E;
    machine_->keyboard().Schedule(time_ps, {&make_code, 1});
  }
  // A key word takes two bytes, so a tail 4 bytes past the head means 2 keys. This holds only
  // while the tail has not wrapped round below the head.
  std::uint16_t KeysBuffered() {
    const int bytes = pc_test::BiosDataWord(*machine_, pc::bda::kKeyboardTail) -
                      pc_test::BiosDataWord(*machine_, pc::bda::kKeyboardHead);
    return static_cast<std::uint16_t>(bytes / 2);
  }

  std::unique_ptr<pc::Machine> machine_;
  // Declared after machine_, so that it is made from a finished machine and goes away before it.
  pc::CurrentMachineScope scope_;
};

// The key at 10 ms and the first tick at about 55 ms both fall within the 60 ms; the second tick,
// near 110 ms, does not. Times must match to the picosecond, not just to the nearest port read.
TEST_F(InterruptDeliveryTest, ArriveAtTheirOwnMomentDuringABusyWait) {
  PressA(Milliseconds(10));
  BusyWaitUntil(Milliseconds(60));
  EXPECT_EQ(deliveries,
            (std::vector<Delivery>{{0x09, Milliseconds(10)}, {0x08, ExpectedTickTime(1)}}));
}

TEST_F(InterruptDeliveryTest, HeldAcrossCliAndDeliveredAtStiInPriorityOrderOnce) {
  pc::DisableInterrupts();
  PressA(Milliseconds(10));
  BusyWaitUntil(Milliseconds(120));  // past two ticks and the key
  ASSERT_TRUE(deliveries.empty());

  const Picoseconds sti_time = machine_->now_ps();
  pc::EnableInterrupts();
  ASSERT_EQ(deliveries.size(), 2u);
  // The timer goes first although the key came earlier: IRQ 0 outranks IRQ 1.
  EXPECT_EQ(deliveries[0], (Delivery{0x08, sti_time}));
  EXPECT_EQ(deliveries[1].vector, 0x09);
  // Two ticks fell while requests were held: the controller kept one request, so one counts.
  EXPECT_EQ(pc_test::BiosTickCount(*machine_), 1u);
  EXPECT_EQ(KeysBuffered(), 1);

  // The next tick keeps its place in the timer's own schedule, and the size of 3 shows that the
  // tick lost under cli is not made up later.
  BusyWaitUntil(ExpectedTickTime(3));
  EXPECT_EQ(deliveries.back(), (Delivery{0x08, ExpectedTickTime(3)}));
  EXPECT_EQ(deliveries.size(), 3u);
}

TEST_F(InterruptDeliveryTest, MaskedRequestIsDeliveredWhenUnmasked) {
  pc::OutPort(0x21, 0x01);  // mask IRQ 0
  BusyWaitUntil(ExpectedTickTime(1) + Milliseconds(1));
  ASSERT_TRUE(deliveries.empty());

  // The mask changes at the end of the port write, so the expected moment is one access time after
  // the clock read here.
  const Picoseconds unmask_time = machine_->now_ps() + pc::kPortAccessTime;
  pc::OutPort(0x21, 0x00);
  EXPECT_EQ(deliveries, (std::vector<Delivery>{{0x08, unmask_time}}));
}

// The interrupt controller keeps a single request per line, so two keys can come through only if
// the second byte waits its turn behind the first.
TEST_F(InterruptDeliveryTest, KeysHeldByTheMaskStayInTheController) {
  pc::OutPort(0x21, 0x02);  // mask IRQ 1
  PressA(Milliseconds(1));
  PressA(Milliseconds(2));
  BusyWaitUntil(Milliseconds(10));
  EXPECT_EQ(KeysBuffered(), 0);

  pc::OutPort(0x21, 0x00);
  BusyWaitUntil(Milliseconds(20));
  EXPECT_EQ(KeysBuffered(), 2);
}

bool enabled_inside_handler = true;

void SlowSoftwareInterrupt(pc::Registers& registers) {
  enabled_inside_handler = pc::CurrentMachine().interrupts().enabled();
  pc::RunDelayLoop(100'000);  // 100 ms: a tick falls due meanwhile
  registers.ax = 0x1234;
}

// The first pass holds one tick for delivery on return. In the second, started about 100 ms in,
// more ticks fall due but stay held, as the caller's flag is still off afterwards.
TEST_F(InterruptDeliveryTest, SoftwareInterruptRunsWithInterruptsDisabledAndRestoresTheFlag) {
  pc::SetInterruptVector(0x60, pc::CodeAddress(SlowSoftwareInterrupt));
  for (const bool caller_enabled : {true, false}) {
    SCOPED_TRACE(caller_enabled ? "called with interrupts enabled" : "called after cli");
    deliveries.clear();
    // Set to the wrong answer first, so that a handler that never ran fails the check below.
    enabled_inside_handler = true;
    if (caller_enabled) {
      pc::EnableInterrupts();
    } else {
      pc::DisableInterrupts();
    }
    const Picoseconds start = machine_->now_ps();
    pc::Registers registers;
    pc::CallInterrupt(0x60, registers);
    EXPECT_EQ(registers.ax, 0x1234);
    EXPECT_FALSE(enabled_inside_handler);
    EXPECT_EQ(machine_->interrupts().enabled(), caller_enabled);
    if (caller_enabled) {
      // The tick that fell inside is taken when the handler returns.
      EXPECT_EQ(deliveries, (std::vector<Delivery>{{0x08, start + Milliseconds(100)}}));
    } else {
      EXPECT_TRUE(deliveries.empty());
    }
  }
}

// The fault message is searched for this address as "1234:0010", so the two must change together.
constexpr pc::FarPointer kNowhere{0x1234, 0x0010};

struct FaultCase {
  const char* name;
  pc::Machine::ProgramEntry entry;
};

void PrintTo(const FaultCase& fault, std::ostream* out) {
  *out << fault.name;
}

class CallToNoCodeTest : public ::testing::TestWithParam<FaultCase> {};

// No CurrentMachineScope is made here; the entries rely on Run() for the current machine.
TEST_P(CallToNoCodeTest, EndsTheRunWithAFault) {
  auto machine = pc_test::BuildCoreMachine();
  const pc::RunResult result = machine->Run(GetParam().entry);
  EXPECT_EQ(result.end, pc::RunResult::End::kFault);
  EXPECT_NE(result.message.find("1234:0010"), std::string::npos) << result.message;
}

INSTANTIATE_TEST_SUITE_P(Vectors, CallToNoCodeTest,
                         ::testing::Values(FaultCase{"SoftwareInterrupt",
                                                     [] {
                                                       pc::SetInterruptVector(0x60, kNowhere);
                                                       pc::Registers registers;
                                                       pc::CallInterrupt(0x60, registers);
                                                     }},
                                           FaultCase{"TimerInterrupt",
                                                     [] {
                                                       pc::SetInterruptVector(0x08, kNowhere);
                                                       // 100 ms is enough for the first tick, at about 55
                                                       // ms, to go through the bad vector.
                                                       pc::RunDelayLoop(100'000);
                                                     }},
                                           FaultCase{"UserTimerHook",
                                                     [] {
                                                       // Vector 08h still leads to the BIOS here, so the
                                                       // fault comes one call deeper, when its tick handler
                                                       // calls the hook.
                                                       pc::SetInterruptVector(0x1C, kNowhere);
                                                       pc::RunDelayLoop(100'000);
                                                     }}),
                         [](const ::testing::TestParamInfo<FaultCase>& fault) {
                           return std::string(fault.param.name);
                         });

}  // namespace
