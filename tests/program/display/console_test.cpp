// SPDX-License-Identifier: GPL-2.0-or-later
// The console: lines and the start-up attribute, the delay, the keyboard and its flush, and
// Ctrl-Break with its exit code.
#include "program/display/console.h"

#include "host/common/pc_keys.h"
#include "program/display/palette.h"
#include "program/sequence/main_sequence.h"
#include "tests/program/sequence/program_fixture.h"

namespace {

// Schedules key codes at chosen moments of machine time, lets the console code run past them, and
// checks what it reads, writes and returns. ConsoleTest calls the console functions directly on
// the fixture's machine. The Ctrl-Break tests run a whole program through Machine::Run instead,
// because a break ends the program and shows in its exit code. Keys have to be scheduled before
// the delay or read that is meant to meet them.
void Press(pc::Machine& machine, pc::Picoseconds at_ps, host::PcKey key) {
  machine.keyboard().Schedule(at_ps, host::PressCodes(key));
  machine.keyboard().Schedule(at_ps + pc::Milliseconds(50), host::ReleaseCodes(key));
}

// Ctrl's codes go first in the same sequence, so the key is already down when Break arrives. No
// release is scheduled.
void PressCtrlBreak(pc::Machine& machine, pc::Picoseconds at_ps) {
  std::vector<std::uint8_t> codes = host::PressCodes(host::kLeftCtrlKey);
  for (std::uint8_t code : host::BreakPressCodes()) codes.push_back(code);
  machine.keyboard().Schedule(at_ps, codes);
}

class ConsoleTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    StartConsole();
  }
};

TEST_F(ConsoleTest, CreditLineStandsUnderThePromptAfterAnEmptyLine) {
  WriteLine();
  WriteLine("VORNASK.EXE CODED BY DREXO");
  EXPECT_EQ(TextRow(*machine_, 1), "");
  EXPECT_EQ(TextRow(*machine_, 2), "VORNASK.EXE CODED BY DREXO");
  // The odd address is the attribute byte of row 2, column 0.
  EXPECT_EQ(machine_->memory().Read(0xB8000 + 2 * 160 + 1), StartupAttribute);
  const pc::Picoseconds before = machine_->now_ps();
  DelayMs(1000);
  EXPECT_NEAR(pc::ToSeconds(machine_->now_ps() - before), 1.0, 0.0001);
  const pc::Picoseconds zero_before = machine_->now_ps();
  DelayMs(0);
  // A delay of zero must not move the clock at all.
  EXPECT_EQ(machine_->now_ps(), zero_before);
}

TEST_F(ConsoleTest, KeysTypedDuringThePauseAndFadeStayUntilTheFlush) {
  Press(*machine_, machine_->now_ps() + pc::Milliseconds(500), *host::KeyNamed("a"));
  DelayMs(1000);
  // Falls inside the fade, which waits for 64 retraces, about 0.9 s at the text mode's 70 Hz.
  Press(*machine_, machine_->now_ps() + pc::Milliseconds(100), *host::KeyNamed("b"));
  FadeToBlack();
  SetTextMode(3);
  EXPECT_TRUE(KeyAvailable());
  FlushKeyboard();
  EXPECT_FALSE(KeyAvailable());
  Press(*machine_, machine_->now_ps() + pc::Milliseconds(10), *host::KeyNamed("c"));
  DelayMs(100);
  EXPECT_EQ(ReadKeyCode(), 'c');
}

TEST_F(ConsoleTest, ExtendedKeysGiveZeroThenTheirScanCode) {
  Press(*machine_, machine_->now_ps(), *host::KeyNamed("up"));
  // 60 ms puts F1 after the release of the up key at 50 ms, so the two strokes do not overlap.
  Press(*machine_, machine_->now_ps() + pc::Milliseconds(60), *host::KeyNamed("f1"));
  DelayMs(200);
  EXPECT_EQ(ReadKeyCode(), 0);
  // The scan code of the first key is still to be read here, so a key counts as available between
  // the two halves.
  EXPECT_TRUE(KeyAvailable());
  EXPECT_EQ(ReadKeyCode(), 0x48);
  EXPECT_EQ(ReadKeyCode(), 0);
  EXPECT_EQ(ReadKeyCode(), 0x3B);
  EXPECT_FALSE(KeyAvailable());
}

TEST(CtrlBreakTest, TakesEffectAtTheNextConsoleWriteWithExitCode255) {
  auto machine = pc::BuildMachine({});
  PressCtrlBreak(*machine, pc::Milliseconds(300));
  const pc::RunResult result = machine->Run([] {
    StartProgram();
    DelayMs(500);
    // Returning early here would give an exit code other than 255, so the test also fails if the
    // delay did not set the flag.
    if (!BreakPressed) return;  // the flag is set, and nothing else happened yet
    WriteLine("not written");
  });
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(TextRow(*machine, 1), "^C");
  // Byte 451h is the cursor's row in the BIOS data area: "^C" went to row 1 and the cursor on to
  // row 2.
  EXPECT_EQ(machine->memory().Read(0x451), 2);
  // Equal head and tail pointers mean an empty keyboard buffer.
  EXPECT_EQ(machine->memory().Read(0x41A), machine->memory().Read(0x41C));
}

TEST(CtrlBreakTest, WithoutAWriteOrReadTheRunEndsAsUsual) {
  auto machine = pc::BuildMachine({});
  PressCtrlBreak(*machine, pc::Milliseconds(300));
  const pc::RunResult result = machine->Run([] {
    StartProgram();
    DelayMs(500);
    ExitProgram();
  });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(TextRow(*machine, 1), "");
}

TEST(CtrlBreakTest, EndsTheProgramInsideAKeyRead) {
  auto machine = pc::BuildMachine({});
  PressCtrlBreak(*machine, pc::Milliseconds(300));
  const pc::RunResult result = machine->Run([] {
    StartProgram();
    // No ordinary key ever comes, so only the break at 300 ms can end this wait.
    ReadKeyCode();
    WriteLine("not reached");
  });
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(TextRow(*machine, 1), "^C");
}

}  // namespace
