// SPDX-License-Identifier: GPL-2.0-or-later
// The program's spine: the VGA check and its refusal.
#include "program/sequence/main_sequence.h"

#include "tests/program/sequence/program_fixture.h"

namespace {

// Runs the program's start and main sequence on a PC with an EGA and checks that it exits with
// code 0 after printing its refusal. The prompt and palette are captured beforehand, so the
// comparison afterwards shows that the refusal left both as they were.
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
  // The BIOS data area holds the current video mode here; 3 is 80-column colour text.
  EXPECT_EQ(machine->memory().Read(0x449), 3);
  pc::CurrentMachineScope scope(*machine);
  EXPECT_EQ(ReadDac(*machine), palette_before);
}

}  // namespace
