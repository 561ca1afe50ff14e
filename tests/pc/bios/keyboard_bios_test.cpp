// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard BIOS: key words made from scan codes and shift state, the 16-entry type-ahead
// buffer, Ctrl-Break, the Pause key's hold, and the int 16h services that wait for, peek at and
// read keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/pc_keys.h"
#include "pc/build_machine.h"
#include "pc/program_interface/interrupts.h"
#include "tests/pc/core/test_machine.h"

namespace {

using pc::Milliseconds;
using pc::Picoseconds;
using ScanCodes = std::vector<std::uint8_t>;

// Between two key events, more than the bytes of one event take to arrive.
constexpr Picoseconds kEventSpacing = Milliseconds(10);

class KeyboardBiosTest : public ::testing::Test {
 protected:
  KeyboardBiosTest() : machine_(pc::BuildMachine({})), scope_(*machine_) {}

  // Each event (a press or a release) goes out in turn, as a typist's keyboard sends them.
  void Send(const ScanCodes& event) {
    next_event_ps_ += kEventSpacing;
    machine_->keyboard().Schedule(next_event_ps_, event);
  }
  void Tap(std::string_view name) {
    const auto key = host::KeyNamed(name);
    ASSERT_TRUE(key) << name;
    Send(host::PressCodes(*key));
    Send(host::ReleaseCodes(*key));
  }
  // Lets machine time run until every key sent so far has been taken by int 09h.
  void Settle() { machine_->AdvanceTo(next_event_ps_ + kEventSpacing); }

  pc::Registers KeyService(std::uint8_t function) {
    pc::Registers registers;
    registers.set_ah(function);
    pc::CallInterrupt(0x16, registers);
    return registers;
  }
  bool BufferEmpty() { return KeyService(0x01).zero; }

  std::unique_ptr<pc::Machine> machine_;
  pc::CurrentMachineScope scope_;
  Picoseconds next_event_ps_ = 0;
};

struct KeyCase {
  const char* name;
  ScanCodes codes;         // every byte the keyboard sends, presses and releases
  std::uint16_t enhanced;  // as int 16h AH=10h and 11h report it
  std::uint16_t standard;  // as AH=00h and 01h report it
};

void PrintTo(const KeyCase& key_case, std::ostream* out) {
  *out << key_case.name;
}

class KeyWordTest : public KeyboardBiosTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyWordTest, PeekAndReadGiveTheKeyWord) {
  const KeyCase& key = GetParam();
  // The key twice, so that both reading functions find one.
  for (int time = 0; time < 2; ++time) {
    for (const std::uint8_t code : key.codes) Send({code});
  }
  Settle();

  for (const std::uint8_t peek : {0x11, 0x01, 0x11}) {  // peeking takes nothing away
    const pc::Registers registers = KeyService(peek);
    EXPECT_FALSE(registers.zero);
    EXPECT_EQ(registers.ax, peek == 0x11 ? key.enhanced : key.standard) << std::hex << +peek;
  }
  EXPECT_EQ(KeyService(0x10).ax, key.enhanced);
  EXPECT_EQ(KeyService(0x00).ax, key.standard);
  EXPECT_TRUE(BufferEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyWordTest,
    ::testing::Values(
        KeyCase{"Letter", {0x1E, 0x9E}, 0x1E61, 0x1E61},
        KeyCase{"ShiftLetter", {0x2A, 0x1E, 0x9E, 0xAA}, 0x1E41, 0x1E41},
        KeyCase{"CtrlLetter", {0x1D, 0x1E, 0x9E, 0x9D}, 0x1E01, 0x1E01},
        KeyCase{"RightCtrlLetter", {0xE0, 0x1D, 0x1E, 0x9E, 0xE0, 0x9D}, 0x1E01, 0x1E01},
        KeyCase{"AltLetter", {0x38, 0x1E, 0x9E, 0xB8}, 0x1E00, 0x1E00},
        KeyCase{"CapsLockLetter", {0x3A, 0xBA, 0x1E, 0x9E, 0x3A, 0xBA}, 0x1E41, 0x1E41},
        KeyCase{"CapsLockShiftLetter",
                {0x3A, 0xBA, 0x2A, 0x1E, 0x9E, 0xAA, 0x3A, 0xBA},
                0x1E61,
                0x1E61},
        KeyCase{"CapsLockDigit", {0x3A, 0xBA, 0x02, 0x82, 0x3A, 0xBA}, 0x0231, 0x0231},
        KeyCase{"Enter", {0x1C, 0x9C}, 0x1C0D, 0x1C0D},
        KeyCase{"Escape", {0x01, 0x81}, 0x011B, 0x011B},
        KeyCase{"F1", {0x3B, 0xBB}, 0x3B00, 0x3B00},
        KeyCase{"KeypadUp", {0x48, 0xC8}, 0x4800, 0x4800},
        KeyCase{"GreyUp", {0xE0, 0x48, 0xE0, 0xC8}, 0x48E0, 0x4800},
        KeyCase{"GreyDelete", {0xE0, 0x53, 0xE0, 0xD3}, 0x53E0, 0x5300},
        KeyCase{"CtrlGreyHome", {0x1D, 0xE0, 0x47, 0xE0, 0xC7, 0x9D}, 0x77E0, 0x7700},
        // With Shift held the keyboard wraps a grey key in fake shift codes, which change nothing.
        KeyCase{"ShiftGreyUp",
                {0x2A, 0xE0, 0xAA, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0x2A, 0xAA},
                0x48E0,
                0x4800},
        KeyCase{"KeypadEnter", {0xE0, 0x1C, 0xE0, 0x9C}, 0xE00D, 0x1C0D},
        KeyCase{"KeypadSlash", {0xE0, 0x35, 0xE0, 0xB5}, 0xE02F, 0x352F}),
    [](const ::testing::TestParamInfo<KeyCase>& key) { return std::string(key.param.name); });

struct NewKeyCase {
  const char* name;
  ScanCodes codes;
  std::uint16_t enhanced;
};

void PrintTo(const NewKeyCase& key_case, std::ostream* out) {
  *out << key_case.name;
}

class EnhancedOnlyKeyTest : public KeyboardBiosTest,
                            public ::testing::WithParamInterface<NewKeyCase> {};

// Keys that the 84-key keyboard did not have are seen by AH=10h and 11h only; AH=00h and 01h
// throw them away and go on to the next key.
TEST_P(EnhancedOnlyKeyTest, OriginalFunctionsSkipIt) {
  for (const std::uint8_t code : GetParam().codes) Send({code});
  Tap("a");
  for (const std::uint8_t code : GetParam().codes) Send({code});
  Tap("b");
  Settle();

  EXPECT_EQ(KeyService(0x11).ax, GetParam().enhanced);
  EXPECT_EQ(KeyService(0x01).ax, 0x1E61);
  EXPECT_EQ(KeyService(0x11).ax, 0x1E61);  // the peek above took the new key away
  EXPECT_EQ(KeyService(0x00).ax, 0x1E61);
  EXPECT_EQ(KeyService(0x00).ax, 0x3062);
  EXPECT_TRUE(BufferEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnhancedOnlyKeyTest,
    ::testing::Values(NewKeyCase{"F11", {0x57, 0xD7}, 0x8500},
                      NewKeyCase{"ShiftF12", {0x2A, 0x58, 0xD8, 0xAA}, 0x8800},
                      NewKeyCase{"CtrlGreyUp", {0x1D, 0xE0, 0x48, 0xE0, 0xC8, 0x9D}, 0x8DE0},
                      NewKeyCase{"CtrlTab", {0x1D, 0x0F, 0x8F, 0x9D}, 0x9400},
                      NewKeyCase{"AltGreyUp", {0x38, 0xE0, 0x48, 0xE0, 0xC8, 0xB8}, 0x9800},
                      NewKeyCase{"AltKeypadEnter", {0x38, 0xE0, 0x1C, 0xE0, 0x9C, 0xB8}, 0xA600}),
    [](const ::testing::TestParamInfo<NewKeyCase>& key) { return std::string(key.param.name); });

TEST_F(KeyboardBiosTest, FullBufferDropsTheSixteenthKey) {
  const std::string keys = "qwertyuiopasdfgh";  // 16 keys; the buffer holds 15
  for (const char key : keys) Tap(std::string(1, key));
  Settle();
  for (std::size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(KeyService(0x00).al(), keys[i]) << "key " << i;
  }
  EXPECT_TRUE(BufferEmpty());

  // Head and tail now stand at the end of the buffer: the next keys wrap round to its start.
  for (const char key : std::string("zxc")) Tap(std::string(1, key));
  Settle();
  EXPECT_EQ(pc_test::BiosDataWord(*machine_, pc::bda::kKeyboardTail), pc::bda::kKeyboardBuffer + 4);
  EXPECT_EQ(KeyService(0x00).al(), 'z');
  EXPECT_EQ(KeyService(0x00).al(), 'x');
  EXPECT_EQ(KeyService(0x00).al(), 'c');
  EXPECT_TRUE(BufferEmpty());
}

int break_hook_calls = 0;

void CountBreak(pc::Registers&) {
  ++break_hook_calls;
}

struct BreakCase {
  const char* name;
  ScanCodes codes;
};

void PrintTo(const BreakCase& break_case, std::ostream* out) {
  *out << break_case.name;
}

class CtrlBreakTest : public KeyboardBiosTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(CtrlBreakTest, EmptiesTheBufferStoresZeroAndCallsTheHook) {
  break_hook_calls = 0;
  pc::SetInterruptVector(0x1B, pc::CodeAddress(CountBreak));
  for (const char key : std::string("abc")) Tap(std::string(1, key));
  for (const std::uint8_t code : GetParam().codes) Send({code});
  Settle();

  EXPECT_EQ(break_hook_calls, 1);
  EXPECT_NE(pc_test::BiosDataByte(*machine_, pc::bda::kBreakFlag) & 0x80, 0);
  EXPECT_EQ(KeyService(0x00).ax, 0x0000);
  EXPECT_TRUE(BufferEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sequences, CtrlBreakTest,
                         ::testing::Values(BreakCase{"CtrlPause",
                                                     {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}},
                                           BreakCase{"CtrlScrollLock", {0x1D, 0x46, 0xC6, 0x9D}}),
                         [](const ::testing::TestParamInfo<BreakCase>& sequence) {
                           return std::string(sequence.param.name);
                         });

TEST_F(KeyboardBiosTest, ScrollLockAloneIsNoBreak) {
  break_hook_calls = 0;
  pc::SetInterruptVector(0x1B, pc::CodeAddress(CountBreak));
  Tap("a");
  Send({0x46});
  Send({0xC6});
  Settle();
  EXPECT_EQ(break_hook_calls, 0);
  EXPECT_EQ(pc_test::BiosDataByte(*machine_, pc::bda::kBreakFlag), 0);
  EXPECT_EQ(KeyService(0x00).ax, 0x1E61);
}

int ticks_seen = 0;

void CountTick(pc::Registers&) {
  ++ticks_seen;
}

TEST_F(KeyboardBiosTest, ReadWaitsWhileTicksAndLaterKeysArrive) {
  pc::SetInterruptVector(0x1C, pc::CodeAddress(CountTick));
  for (const bool caller_enabled : {true, false}) {
    SCOPED_TRACE(caller_enabled ? "called with interrupts enabled" : "called after cli");
    ticks_seen = 0;
    const std::uint32_t count_before = pc_test::BiosTickCount(*machine_);
    next_event_ps_ = machine_->now_ps() + Milliseconds(490);  // the key comes 500 ms on
    Tap("a");
    if (caller_enabled) {
      pc::EnableInterrupts();
    } else {
      pc::DisableInterrupts();
    }
    const Picoseconds start = machine_->now_ps();

    EXPECT_EQ(KeyService(0x00).ax, 0x1E61);
    const Picoseconds waited = machine_->now_ps() - start;
    EXPECT_GE(waited, Milliseconds(500));
    EXPECT_LT(waited, Milliseconds(501));
    // About 9.1 ticks fall in 500 ms; whole ones only.
    EXPECT_GE(ticks_seen, 9);
    EXPECT_LE(ticks_seen, 10);
    EXPECT_EQ(pc_test::BiosTickCount(*machine_) - count_before,
              static_cast<std::uint32_t>(ticks_seen));
    EXPECT_EQ(machine_->interrupts().enabled(), caller_enabled);
    Settle();  // the key's release
  }
}

TEST_F(KeyboardBiosTest, PeekDoesNotWait) {
  Tap("a");  // due 10 ms from now
  const Picoseconds start = machine_->now_ps();
  EXPECT_TRUE(BufferEmpty());
  EXPECT_LT(machine_->now_ps() - start, Milliseconds(1));
  Settle();
  EXPECT_FALSE(BufferEmpty());
}

const ScanCodes kPauseCodes = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};

struct HoldLook {
  int ticks = 0;
  int ticks_while_held = 0;
};
HoldLook hold_look;

void LookAtHold(pc::Registers&) {
  ++hold_look.ticks;
  if (pc_test::BiosDataByte(pc::CurrentMachine(), pc::bda::kShiftFlags2) & 0x08)
    ++hold_look.ticks_while_held;
}

// Pause holds the program inside the keyboard interrupt that brought it: the program's own time
// does not move on until a key other than a shift key comes, while the timer ticks and its hook
// run. The key that ends the hold is gone; the one after it is stored again.
TEST_F(KeyboardBiosTest, PauseHoldsTheProgramInTheKeyInterruptUntilTheNextKey) {
  hold_look = {};
  pc::SetInterruptVector(0x1C, pc::CodeAddress(LookAtHold));
  Send(kPauseCodes);
  next_event_ps_ = Milliseconds(500);
  Send({0x2A});  // a shift key goes on counting and ends nothing
  Send({0xAA});
  Send({0x45});  // nor does Num Lock
  Send({0xC5});
  next_event_ps_ = Milliseconds(1990);
  Tap("a");  // ends the hold at 2 s
  Tap("b");

  // The program asks for 20 ms of its time; the hold begins 12 ms in, at Pause's third byte.
  const std::uint32_t ticks_before = pc_test::BiosTickCount(*machine_);
  machine_->AdvanceTo(Milliseconds(20));
  EXPECT_GE(machine_->now_ps(), Milliseconds(2000) + Milliseconds(8));
  EXPECT_LT(machine_->now_ps(), Milliseconds(2000) + Milliseconds(10));
  // 2 s hold about 36.4 ticks, all of them seen by the hook while the hold lasted.
  EXPECT_EQ(pc_test::BiosTickCount(*machine_) - ticks_before, 36u);
  EXPECT_EQ(hold_look.ticks, 36);
  EXPECT_EQ(hold_look.ticks_while_held, 36);
  EXPECT_EQ(pc_test::BiosDataByte(*machine_, pc::bda::kShiftFlags2) & 0x08, 0);

  Settle();
  EXPECT_EQ(KeyService(0x00).ax, 0x3062);  // b; a went with the hold
  EXPECT_TRUE(BufferEmpty());
}

// A second Pause ends the hold as any key does, and the machine's keys are read as usual after.
TEST_F(KeyboardBiosTest, PauseAgainEndsTheHold) {
  Send(kPauseCodes);
  next_event_ps_ = Milliseconds(300);
  Send(kPauseCodes);
  Tap("a");
  machine_->AdvanceTo(Milliseconds(15));
  EXPECT_GE(machine_->now_ps(), Milliseconds(310));
  EXPECT_LT(machine_->now_ps(), Milliseconds(330));
  Settle();
  EXPECT_EQ(pc_test::BiosDataByte(*machine_, pc::bda::kShiftFlags2) & 0x08, 0);
  EXPECT_EQ(KeyService(0x00).ax, 0x1E61);
  EXPECT_TRUE(BufferEmpty());
}

}  // namespace
