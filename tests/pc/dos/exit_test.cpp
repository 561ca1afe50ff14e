// SPDX-License-Identifier: GPL-2.0-or-later
// The end of a run: exit codes from int 21h AH=4Ch, the vector table and files put back as
// they were, heap exhaustion as the runtime's error 203.
#include <algorithm>
#include <array>
#include <cstring>

#include "pc/dos/dos.h"
#include "pc/program_interface/delay.h"
#include "pc/program_interface/heap.h"
#include "pc/program_interface/interrupts.h"
#include "tests/pc/core/test_machine.h"
#include "tests/pc/dos/dos_fixture.h"

namespace {

// The tests that run a program hand Run a lambda without captures, then check the RunResult and
// the state the machine is left in. Because such a lambda can't reach a test's locals, values pass
// in and out through the variables of this namespace, which each test sets before the run that
// uses them. ExitWith ends a run from inside: the code goes in AL below AH=4Ch, and control is not
// expected back. The checkpoint test needs no run and works on the heap directly under a
// CurrentMachineScope.
void ExitWith(std::uint8_t code) {
  pc::Registers registers;
  registers.ax = static_cast<std::uint16_t>(0x4C00 | code);
  pc::CallInterrupt(0x21, registers);
}

std::uint8_t exit_code_to_give = 0;
// Set only by the statement after ExitWith, so it stays false as long as the exit call does not
// return to the program.
bool ran_past_exit = false;

class ExitCodeTest : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(ExitCodeTest, IsTheValueInAl) {
  auto machine = pc::BuildMachine({});
  exit_code_to_give = GetParam();
  ran_past_exit = false;
  const pc::RunResult result = machine->Run([] {
    ExitWith(exit_code_to_give);
    ran_past_exit = true;
  });
  EXPECT_EQ(result.end, pc::RunResult::End::kExited);
  EXPECT_EQ(result.exit_code, GetParam());
  EXPECT_FALSE(ran_past_exit);
}

// The ends of the byte range are here, 255 giving AX=4CFFh, and so is 203, which a program may
// also give by itself without running out of heap.
INSTANTIATE_TEST_SUITE_P(Codes, ExitCodeTest, ::testing::Values(0, 1, 7, 203, 255));

TEST(ExitTest, ReturningFromTheEntryExitsWithZero) {
  auto machine = pc::BuildMachine({});
  const pc::RunResult result = machine->Run([] {});
  EXPECT_EQ(result.end, pc::RunResult::End::kExited);
  EXPECT_EQ(result.exit_code, 0);
}

int hook_calls = 0;

void CountCalls(pc::Registers&) {
  ++hook_calls;
}

TEST(ExitTest, PutsTheVectorTableBackAsItWasAtStart) {
  auto machine = pc::BuildMachine({});
  std::array<std::uint8_t, 1024> table_before{};
  // 256 vectors of 4 bytes fill the first 1024 bytes of memory. The copy is taken after the build
  // and before Run, so it holds the table as the program finds it.
  std::memcpy(table_before.data(), machine->memory().ram(), table_before.size());
  hook_calls = 0;

  const pc::RunResult result = machine->Run([] {
    const pc::FarPointer hook = pc::CodeAddress(CountCalls);
    pc::SetInterruptVector(0x1C, hook);
    pc::SetInterruptVector(0x1B, hook);
    pc::Registers registers;  // through DOS, as a runtime sets its own vectors
    // AH=25h sets the vector named in AL, here 23h, to DS:DX.
    registers.ax = 0x2523;
    registers.ds = hook.segment;
    registers.dx = hook.offset;
    pc::CallInterrupt(0x21, registers);
    // Offset 60h * 4 = 180h is the low word of vector 60h. No call announces this write, so only a
    // restore of the table's contents can undo it.
    pc::PokeWord(0x0000, 0x60 * 4, 0x1234);  // and straight into the table
    pc::RunDelayLoop(200'000);               // ticks reach the user hook
    ExitWith(3);
  });
  ASSERT_EQ(result.end, pc::RunResult::End::kExited);
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_GT(hook_calls, 0);
  EXPECT_EQ(std::memcmp(machine->memory().ram(), table_before.data(), table_before.size()), 0);

  // The hooks are gone: ticks after the exit reach only the BIOS.
  const int calls_at_exit = hook_calls;
  const std::uint32_t count_at_exit = pc_test::BiosTickCount(*machine);
  // AdvanceTo takes an absolute time. At about 18.2 ticks a second, 200 ms hold at least three
  // ticks, enough for the BIOS count to rise.
  machine->AdvanceTo(machine->now_ps() + pc::Milliseconds(200));
  EXPECT_EQ(hook_calls, calls_at_exit);
  EXPECT_GT(pc_test::BiosTickCount(*machine), count_at_exit);
}

bool enabled_at_start = false;

TEST(ExitTest, LeavesInterruptsEnabledForTheNextProgram) {
  auto machine = pc::BuildMachine({});
  // This run ends with interrupts off. The flag is checked twice afterwards: between the runs, and
  // from inside the second program.
  const pc::RunResult first = machine->Run([] {
    pc::DisableInterrupts();
    ExitWith(5);
  });
  ASSERT_EQ(first.exit_code, 5);
  EXPECT_TRUE(machine->interrupts().enabled());

  enabled_at_start = false;
  hook_calls = 0;
  const pc::RunResult second = machine->Run([] {
    enabled_at_start = pc::CurrentMachine().interrupts().enabled();
    pc::SetInterruptVector(0x1C, pc::CodeAddress(CountCalls));
    // The hook is called only if timer interrupts really arrive, which shows more than the flag
    // alone.
    pc::RunDelayLoop(100'000);
  });
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_TRUE(enabled_at_start);
  EXPECT_GT(hook_calls, 0);
}

class ExitFilesTest : public pc_test::DosTest {};

TEST_F(ExitFilesTest, ClosesFilesLeftOpen) {
  pc_test::WriteHostFile(HostPath("OPEN.TXT"), "left open");
  const pc::RunResult result = machine_->Run([] {
    pc::Registers registers;
    registers.ax = 0x3D00;
    const char name[] = "OPEN.TXT";
    // sizeof counts the terminating zero, so 9 bytes are placed for the 8 letters and DOS gets its
    // ASCIIZ name.
    const pc::FarPointer where =
        pc::PlaceInDataSegment({reinterpret_cast<const std::uint8_t*>(name), sizeof name});
    registers.ds = where.segment;
    registers.dx = where.offset;
    pc::CallInterrupt(0x21, registers);
    // A failed open must show as exit code 1, since a count of zero open files would then prove
    // nothing.
    if (registers.carry) ExitWith(1);
    ExitWith(0);
  });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(machine_->FindComponent<pc::Dos>()->open_file_count(), 0);
}

bool got_last_block = false;

TEST(HeapTest, ExhaustionEndsTheRunWithError203) {
  pc::MachineProfile profile;
  profile.heap_bytes = 4096;
  auto machine = pc::BuildMachine(profile);
  got_last_block = false;
  const pc::RunResult result = machine->Run([] {
    // The 4096-byte request after this one succeeds only if freeing the 4000 bytes gives the whole
    // heap back in one piece.
    std::uint8_t* block = pc::GetMem(4000);
    pc::FreeMem(block, 4000);
    block = pc::GetMem(4096);  // exactly what there is
    pc::FreeMem(block, 4096);
    pc::GetMem(3000);
    pc::GetMem(1000);
    // Set before the failing request: 3000 + 1000 leaves 96 of 4096 bytes, so error 203 must come
    // from the 97 and not from an earlier call.
    got_last_block = true;
    pc::GetMem(97);  // one byte more than is left
    ExitWith(0);
  });
  EXPECT_EQ(result.end, pc::RunResult::End::kExited);
  EXPECT_EQ(result.exit_code, 203);
  EXPECT_TRUE(got_last_block);
}

// The program holds heap blocks by pointer: a checkpoint's blocks are where they were after a
// load, with the bytes they held, whatever was released and taken meanwhile.
TEST(HeapTest, ACheckpointPutsTheHeapBackInPlace) {
  auto machine = pc::BuildMachine(pc::MachineProfile{});
  pc::CurrentMachineScope scope(*machine);
  std::uint8_t* kept = pc::GetMem(100);
  std::uint8_t* released = pc::GetMem(50);
  std::fill_n(kept, 100, 0x11);
  std::fill_n(released, 50, 0x22);
  std::vector<std::uint8_t> checkpoint;
  machine->SaveState(checkpoint);
  pc::FreeMem(released, 50);
  std::uint8_t* taken = pc::GetMem(400);
  std::fill_n(taken, 400, 0x33);
  // Changed after the checkpoint, so the 11h bytes can only come back through the load.
  std::fill_n(kept, 100, 0x44);

  machine->LoadState(checkpoint);
  // 100 + 50: the block released since counts again, and the 400 bytes taken since do not.
  EXPECT_EQ(machine->FindComponent<pc::Dos>()->heap_bytes_in_use(), 150u);
  EXPECT_TRUE(std::all_of(kept, kept + 100, [](std::uint8_t byte) { return byte == 0x11; }));
  EXPECT_TRUE(std::all_of(released, released + 50, [](std::uint8_t byte) { return byte == 0x22; }));
  pc::FreeMem(released, 50);
  // Repeating the same release and request yields the same address, so the load restored the
  // allocator's bookkeeping as well as the bytes.
  EXPECT_EQ(pc::GetMem(400), taken);  // the same course as the first time
  EXPECT_THROW(pc::FreeMem(kept + 1, 1), pc::MachineFault);
}

}  // namespace
