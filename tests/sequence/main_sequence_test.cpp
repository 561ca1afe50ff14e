// The program's spine: the VGA check and its refusal, the credit line and its pause, the fade,
// the keyboard flush, Ctrl-Break, and the exit codes.
#include "sequence/main_sequence.h"

#include "display/console.h"
#include "display/palette.h"
#include "host/common/pc_keys.h"
#include "pc/cpu/ports.h"
#include "tests/program/program_fixture.h"

namespace {

// Runs the program's console, keyboard, delay and fade routines on a virtual PC and judges them by
// text memory, the DAC, the BIOS data area and machine time. SpineTest calls routines directly on
// a prepared machine, while the tests of program exit pass a lambda to Machine::Run and inspect
// its result. Keys are scheduled ahead at machine times and arrive only as a delay, fade or key
// read lets that time pass.
std::string TextRow(pc::Machine& machine, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    text.push_back(static_cast<char>(
        machine.memory().Read(0xB8000 + static_cast<std::uint32_t>(row * 160 + column * 2))));
  }
  // For a blank row the search returns npos, and npos + 1 wraps to 0, so the whole text is erased
  // and the result is empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::uint8_t> ReadDac(pc::Machine& machine) {
  std::vector<std::uint8_t> dac(768);
  // The read index is set once; the DAC moves to the next entry after three component reads.
  machine.Out(0x3C7, 0);
  for (std::uint8_t& component : dac) component = machine.In(0x3C9);
  return dac;
}

void Press(pc::Machine& machine, pc::Picoseconds at_ps, host::PcKey key) {
  machine.keyboard().Schedule(at_ps, host::PressCodes(key));
  machine.keyboard().Schedule(at_ps + pc::Milliseconds(50), host::ReleaseCodes(key));
}

// Ctrl goes down first and stays down, as no release is scheduled.
void PressCtrlBreak(pc::Machine& machine, pc::Picoseconds at_ps) {
  std::vector<std::uint8_t> codes = host::PressCodes(host::kLeftCtrlKey);
  for (std::uint8_t code : host::BreakPressCodes()) codes.push_back(code);
  machine.keyboard().Schedule(at_ps, codes);
}

void StartProgram() {
  ClearProgramState();
  PlaceProgramData();
  StartConsole();
}

TEST(MainSequenceTest, RefusesWithoutAVgaChangingNeitherModeNorPalette) {
  pc::MachineProfile profile;
  profile.display = pc::DisplayAdapter::kEga;
  auto machine = pc::BuildMachine(profile);
  std::vector<std::uint8_t> palette_before;
  {
    pc::CurrentMachineScope scope(*machine);
    palette_before = ReadDac(*machine);
  }
  const std::string prompt = TextRow(*machine, 0);
  const pc::RunResult result = machine->Run([] {
    StartProgram();
    RunMainSequence();
  });
  EXPECT_EQ(result.end, pc::RunResult::End::kExited);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(TextRow(*machine, 0), prompt);
  EXPECT_EQ(TextRow(*machine, 1), "");
  EXPECT_EQ(TextRow(*machine, 2), "ARGH!!! You need at least a VGA card for this!!");
  EXPECT_EQ(TextRow(*machine, 3), "");
  EXPECT_EQ(machine->memory().Read(0x451), 4);  // the cursor: three line breaks below the prompt
  EXPECT_EQ(machine->memory().Read(0x450), 0);
  EXPECT_EQ(machine->memory().Read(0x449), 3);
  pc::CurrentMachineScope scope(*machine);
  EXPECT_EQ(ReadDac(*machine), palette_before);
}

class SpineTest : public ProgramTest {
 protected:
  void SetUp() override {
    // The base must come first: it builds the machine and makes it the current one before the
    // console starts.
    ProgramTest::SetUp();
    StartConsole();
  }
};

TEST_F(SpineTest, CreditLineStandsUnderThePromptAfterAnEmptyLine) {
  WriteLine();
  WriteLine("VORNASK.EXE CODED BY DREXO");
  EXPECT_EQ(TextRow(*machine_, 1), "");
  EXPECT_EQ(TextRow(*machine_, 2), "VORNASK.EXE CODED BY DREXO");
  // Each cell is a character byte and then its attribute, so the odd offset is the attribute of
  // the row's first cell.
  EXPECT_EQ(machine_->memory().Read(0xB8000 + 2 * 160 + 1), StartupAttribute);
  const pc::Picoseconds before = machine_->now_ps();
  DelayMs(1000);
  EXPECT_NEAR(pc::ToSeconds(machine_->now_ps() - before), 1.0, 0.0001);
  const pc::Picoseconds zero_before = machine_->now_ps();
  // A delay of zero must not advance the clock at all, hence the exact comparison.
  DelayMs(0);
  EXPECT_EQ(machine_->now_ps(), zero_before);
}

TEST_F(SpineTest, FadeLowersEveryComponentByOneAStepOver64Retraces) {
  SetDacEntry(0, 63, 1, 0);
  SetDacEntry(1, 2, 40, 63);
  PortSpy dac(*machine_, 0x3C8, 0x3C9);
  FadeToBlack();
  // A step is one index write to 0x3C8 and 768 component writes to 0x3C9. The offsets below rely
  // on this total, so a mismatch ends the test here.
  ASSERT_EQ(dac.writes.size(), 64u * 769);
  for (int step = 1; step <= 64; ++step) {
    const std::size_t at = static_cast<std::size_t>(step - 1) * 769;
    ASSERT_EQ(dac.writes[at], (PortWrite{0x3C8, 0}));
    auto component = [&](int index) {
      return static_cast<int>(dac.writes[at + 1 + static_cast<std::size_t>(index)].value);
    };
    // Components stop at 0: the one that starts at 63 is 62 after step 1 and 0 after step 63,
    // while the one that starts at 1 is 0 from the first step on.
    EXPECT_EQ(component(0), std::max(63 - step, 0));
    EXPECT_EQ(component(1), std::max(1 - step, 0));
    EXPECT_EQ(component(2), 0);
    EXPECT_EQ(component(5), std::max(63 - step, 0));
  }
  const std::vector<std::uint8_t> after = ReadDac(*machine_);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::uint8_t c) { return c == 0; }));
}

TEST_F(SpineTest, FadeOfABlackPaletteStillTakes64Retraces) {
  machine_->Out(0x3C8, 0);
  for (int i = 0; i < 768; ++i) machine_->Out(0x3C9, 0);
  // The first wait lines up with a retrace start, so the second measures one whole frame and the
  // fade also begins at a frame boundary.
  WaitVerticalRetrace();
  const pc::Picoseconds start = machine_->now_ps();
  WaitVerticalRetrace();
  const pc::Picoseconds frame = machine_->now_ps() - start;
  const pc::Picoseconds fade_start = machine_->now_ps();
  FadeToBlack();
  // 64 retraces, then the last step's 769 port writes.
  const pc::Picoseconds writes = 769 * pc::kPortAccessTime;
  const double frames =
      static_cast<double>(machine_->now_ps() - fade_start - writes) / static_cast<double>(frame);
  EXPECT_NEAR(frames, 64.0, 0.001);
  const std::vector<std::uint8_t> after = ReadDac(*machine_);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::uint8_t c) { return c == 0; }));
}

TEST_F(SpineTest, KeysTypedDuringThePauseAndFadeStayUntilTheFlush) {
  Press(*machine_, machine_->now_ps() + pc::Milliseconds(500), *host::KeyNamed("a"));
  DelayMs(1000);
  // The fade lasts 64 frames, about 0.9 s, so this key arrives while it runs.
  Press(*machine_, machine_->now_ps() + pc::Milliseconds(100), *host::KeyNamed("b"));
  FadeToBlack();
  SetTextMode(3);
  // Neither the fade nor the mode set may drop typed keys; only the flush does.
  EXPECT_TRUE(KeyAvailable());
  FlushKeyboard();
  EXPECT_FALSE(KeyAvailable());
  Press(*machine_, machine_->now_ps() + pc::Milliseconds(10), *host::KeyNamed("c"));
  DelayMs(100);
  // Reading 'c' first shows that neither 'a' nor 'b' survived the flush and that later keys still
  // get through.
  EXPECT_EQ(ReadKeyCode(), 'c');
}

TEST_F(SpineTest, ExtendedKeysGiveZeroThenTheirScanCode) {
  Press(*machine_, machine_->now_ps(), *host::KeyNamed("up"));
  // 60 ms puts this press after the release of the first key at 50 ms.
  Press(*machine_, machine_->now_ps() + pc::Milliseconds(60), *host::KeyNamed("f1"));
  DelayMs(200);
  EXPECT_EQ(ReadKeyCode(), 0);
  // The scan code still owed counts as an available key, so a caller can read both halves in turn.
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
    // If the flag were not set, this return would skip the write, and the checks for 255 and "^C"
    // would fail.
    if (!BreakPressed) return;  // the flag is set, and nothing else happened yet
    WriteLine("not written");
  });
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(TextRow(*machine, 1), "^C");
  EXPECT_EQ(machine->memory().Read(0x451), 2);
  // These are the head and tail of the BIOS keyboard buffer; equal values mean that it is empty.
  EXPECT_EQ(machine->memory().Read(0x41A), machine->memory().Read(0x41C));
}

TEST(CtrlBreakTest, WithoutAWriteOrReadTheRunEndsAsUsual) {
  auto machine = pc::BuildMachine({});
  PressCtrlBreak(*machine, pc::Milliseconds(300));
  const pc::RunResult result = machine->Run([] {
    StartProgram();
    DelayMs(500);
    // The break came at 300 ms, but the exit itself does not act on it, so the code stays 0.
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
    // No ordinary key is scheduled, so the read is still waiting when the break arrives at 300 ms,
    // and it does not return to the lambda.
    ReadKeyCode();
    WriteLine("not reached");
  });
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(TextRow(*machine, 1), "^C");
}

}  // namespace
