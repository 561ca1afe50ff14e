// SPDX-License-Identifier: GPL-2.0-or-later
// Checkpoints of the whole PC: a machine loaded back to a moment makes from there exactly what
// it made the first time (frames, their times, samples), in text, in 256 colours with a song
// playing and under raster bars changed line by line, and with other input exactly what an
// uninterrupted run with that input makes, whatever the machine drew in the future it left; and
// a checkpoint cut short, of another machine or damaged is refused, the machine left as it was.
#include "pc/core/machine_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/bios/bios.h"
#include "pc/build_machine.h"
#include "pc/core/machine.h"
#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/memory.h"
#include "pc/program_interface/player_kit.h"
#include "pc/program_interface/ports.h"
#include "pc/vga/vga.h"
#include "tests/pc/hsc/test_module.h"

namespace pc {
namespace {

// The little programs below keep all they know here, in the machine's memory, so that a
// checkpoint between two of their steps holds it: a step counter and a line counter.
constexpr std::uint16_t kProgramSegment = 0x8F00;
constexpr std::uint16_t kStepCount = 0;
constexpr std::uint16_t kLine = 2;

std::uint16_t NextStep() {
  const std::uint16_t step = PeekWord(kProgramSegment, kStepCount);
  PokeWord(kProgramSegment, kStepCount, static_cast<std::uint16_t>(step + 1));
  return step;
}

void WriteDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  OutPort(0x3C8, index);
  OutPort(0x3C9, red & 63);
  OutPort(0x3C9, green & 63);
  OutPort(0x3C9, blue & 63);
}

// Text mode 3: cells stored straight into the page, teletype output that scrolls, the keys read
// through the BIOS.
void TextStep() {
  const std::uint16_t step = NextStep();
  const auto cell = static_cast<std::uint16_t>(('A' + step % 26) | ((step % 15 + 1) << 8));
  PokeWord(0xB800, static_cast<std::uint16_t>(step * 2u % 4000u), cell);
  Registers registers;
  if (step % 9 == 0) {
    registers.ax = static_cast<std::uint16_t>(0x0E00 | ('0' + step % 10));
    CallInterrupt(0x10, registers);
  }
  registers = {};
  registers.ax = 0x0100;
  CallInterrupt(0x16, registers);
  if (!registers.zero) {
    registers = {};
    CallInterrupt(0x16, registers);
    PokeWord(0xB800, 3998, registers.ax);
  }
  CurrentMachine().Advance(Microseconds(170));
}

// Mode 13h with the player kit playing: a row of pixels a step by the chained stores, and a
// colour of the palette changed every fourth.
void GraphicsSetUp() {
  Registers registers;
  registers.ax = 0x0013;
  CallInterrupt(0x10, registers);
  registers = {};
  registers.ax = 0x0400;
  CallPlayerKit(registers);
  const std::vector<std::uint8_t> module = test_module::BuildElevenPositions();
  const FarPointer song = PlaceInDataSegment(module);
  registers = {};
  registers.es = song.segment;
  registers.si = song.offset;
  CallPlayerKit(registers);
}

void GraphicsStep() {
  const std::uint16_t step = NextStep();
  const auto row = static_cast<std::uint16_t>(step % 200 * 320);
  for (std::uint16_t x = 0; x < 320; ++x)
    PokeByte(0xA000, static_cast<std::uint16_t>(row + x), static_cast<std::uint8_t>(x + step));
  if (step % 4 == 0) {
    WriteDacEntry(static_cast<std::uint8_t>(step), static_cast<std::uint8_t>(step),
                  static_cast<std::uint8_t>(step >> 2), static_cast<std::uint8_t>(step >> 4));
  }
  CurrentMachine().Advance(Microseconds(300));
}

// Raster bars over the text screen: the background's colour set again in the blanking of each
// of the frame's first 80 lines, one line a step, so that most moments fall in mid-frame.
void RasterStep() {
  const std::uint8_t line = PeekByte(kProgramSegment, kLine);
  if (line == 0) {
    InPortUntil(0x3DA, 0x08, 0x08);
    InPortUntil(0x3DA, 0x08, 0x00);
  }
  InPortUntil(0x3DA, 0x01, 0x00);
  InPortUntil(0x3DA, 0x01, 0x01);
  const std::uint16_t frame = PeekWord(kProgramSegment, kStepCount);
  WriteDacEntry(0, static_cast<std::uint8_t>(line + frame), line, static_cast<std::uint8_t>(~line));
  PokeByte(kProgramSegment, kLine, static_cast<std::uint8_t>((line + 1) % 80));
  if (line == 79) NextStep();
}

struct FrameSeen {
  std::uint64_t number = 0;
  Picoseconds time_ps = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> indexes;
  std::array<std::uint32_t, 256> palette{};
  bool operator==(const FrameSeen&) const = default;
};

bool EveryRowChanged(const Frame& frame) {
  return std::all_of(frame.rows_changed.begin(), frame.rows_changed.end(),
                     [](std::uint8_t changed) { return changed == 1; });
}

class Recording : public MachineObserver {
 public:
  void OnFrame(const Frame& frame) override {
    if (frames.empty()) first_has_every_row_changed = EveryRowChanged(frame);
    frames.push_back({frame.number, frame.time_ps, frame.width, frame.height, frame.pixels,
                      frame.indexes, frame.palette});
  }
  void OnSamples(std::span<const std::int16_t> block) override {
    samples.insert(samples.end(), block.begin(), block.end());
  }
  std::vector<FrameSeen> frames;
  std::vector<std::int16_t> samples;
  bool first_has_every_row_changed = false;
};

// Where two runs first part, or empty.
std::string FirstDifference(const Recording& first, const Recording& second) {
  for (std::size_t i = 0; i < first.frames.size() && i < second.frames.size(); ++i) {
    if (!(first.frames[i] == second.frames[i]))
      return "frame " + std::to_string(first.frames[i].number) + " differs";
  }
  if (first.frames.size() != second.frames.size())
    return std::to_string(first.frames.size()) + " frames, then " +
           std::to_string(second.frames.size());
  for (std::size_t i = 0; i < first.samples.size() && i < second.samples.size(); ++i) {
    if (first.samples[i] != second.samples[i]) return "sample " + std::to_string(i) + " differs";
  }
  if (first.samples.size() != second.samples.size())
    return std::to_string(first.samples.size()) + " samples, then " +
           std::to_string(second.samples.size());
  return "";
}

using Step = void (*)();

struct Moment {
  const char* name;
  void (*set_up)();
  Step step;
  double seconds;  // when the checkpoint is taken
};

void NoSetUp() {}

Picoseconds CheckpointTime(const Moment& moment) {
  return static_cast<Picoseconds>(moment.seconds * kPicosecondsPerSecond);
}

// A machine at power-on with the moment's program set up and keys scheduled: before the
// checkpoint, on either side of it within the run, held over it, and an extended key whose
// second byte waits in the controller at the checkpoint.
std::unique_ptr<Machine> PreparedMachine(const Moment& moment) {
  auto machine = BuildMachine(MachineProfile{});
  KeyboardController& keyboard = machine->keyboard();
  for (const double at : {0.1, 0.29, 0.41, 0.47, 0.6, 0.75}) {
    const auto time_ps = static_cast<Picoseconds>(at * kPicosecondsPerSecond);
    const std::uint8_t press[] = {0x1E};
    const std::uint8_t release[] = {0x9E};
    keyboard.Schedule(time_ps, press);
    keyboard.Schedule(time_ps + Milliseconds(60), release);
  }
  const std::uint8_t up_arrow[] = {0xE0, 0x48, 0xE0, 0xC8};
  keyboard.Schedule(CheckpointTime(moment) - Microseconds(300), up_arrow);
  CurrentMachineScope scope(*machine);
  moment.set_up();
  return machine;
}

void RunTo(Machine& machine, Step step, Picoseconds end_ps) {
  CurrentMachineScope scope(machine);
  while (machine.now_ps() < end_ps) step();
}

std::vector<std::uint8_t> Saved(const Machine& machine) {
  std::vector<std::uint8_t> bytes;
  machine.SaveState(bytes);
  return bytes;
}

// Input the first run did not have: the programs' counter moved on, so that what they draw, the
// colours they set and the versions of it all part from the first run's.
void OtherInput(Machine& machine) {
  CurrentMachineScope scope(machine);
  PokeWord(kProgramSegment, kStepCount,
           static_cast<std::uint16_t>(PeekWord(kProgramSegment, kStepCount) + 1000));
}

constexpr Picoseconds kRunOn = Milliseconds(250);

class MachineStateTest : public ::testing::TestWithParam<Moment> {};

TEST_P(MachineStateTest, ALoadedMomentRunsOnAsTheFirstTime) {
  const Moment& moment = GetParam();
  const std::unique_ptr<Machine> machine = PreparedMachine(moment);
  const Picoseconds end_ps = CheckpointTime(moment) + kRunOn;
  RunTo(*machine, moment.step, CheckpointTime(moment));
  const std::vector<std::uint8_t> checkpoint = Saved(*machine);

  Recording first;
  machine->set_observer(&first);
  RunTo(*machine, moment.step, end_ps);
  const std::vector<std::uint8_t> end_of_first = Saved(*machine);

  machine->LoadState(checkpoint);
  EXPECT_TRUE(Saved(*machine) == checkpoint) << "saved again after its load";
  Recording second;
  machine->set_observer(&second);
  RunTo(*machine, moment.step, end_ps);
  machine->set_observer(nullptr);

  EXPECT_GT(first.frames.size(), 15u);
  EXPECT_EQ(FirstDifference(first, second), "");
  // A host passes on only the rows that changed, and what it shows is the run before the load.
  EXPECT_TRUE(second.first_has_every_row_changed);
  EXPECT_TRUE(Saved(*machine) == end_of_first) << "the machine's state at the end differs";
}

// What the machine drew after the checkpoint must not stand in for what it draws after the load.
TEST_P(MachineStateTest, ALoadedMomentWithOtherInputRunsAsAnUninterruptedRun) {
  const Moment& moment = GetParam();
  const Picoseconds end_ps = CheckpointTime(moment) + kRunOn;
  const std::unique_ptr<Machine> uninterrupted = PreparedMachine(moment);
  RunTo(*uninterrupted, moment.step, CheckpointTime(moment));
  OtherInput(*uninterrupted);
  Recording straight;
  uninterrupted->set_observer(&straight);
  RunTo(*uninterrupted, moment.step, end_ps);

  // One step on, or less than two frames: what was drawn meanwhile has the versions that the
  // run after the load comes to give other pictures first.
  for (const bool one_step : {true, false}) {
    SCOPED_TRACE(one_step ? "one step on" : "20 ms on");
    const std::unique_ptr<Machine> loaded = PreparedMachine(moment);
    RunTo(*loaded, moment.step, CheckpointTime(moment));
    const std::vector<std::uint8_t> checkpoint = Saved(*loaded);
    RunTo(*loaded, moment.step,
          one_step ? loaded->now_ps() + 1 : CheckpointTime(moment) + Milliseconds(20));
    loaded->LoadState(checkpoint);
    OtherInput(*loaded);
    Recording after_load;
    loaded->set_observer(&after_load);
    RunTo(*loaded, moment.step, end_ps);
    EXPECT_EQ(FirstDifference(straight, after_load), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, MachineStateTest,
    ::testing::Values(Moment{"Text", NoSetUp, TextStep, 0.3},
                      Moment{"TextHoldingAKey", NoSetUp, TextStep, 0.4127},
                      Moment{"TextLater", NoSetUp, TextStep, 0.5555},
                      Moment{"Song", GraphicsSetUp, GraphicsStep, 0.35},
                      Moment{"SongMidFrame", GraphicsSetUp, GraphicsStep, 0.4603},
                      Moment{"SongLater", GraphicsSetUp, GraphicsStep, 0.6011},
                      Moment{"Raster", NoSetUp, RasterStep, 0.2502},
                      Moment{"RasterMidFrame", NoSetUp, RasterStep, 0.3333},
                      Moment{"RasterLater", NoSetUp, RasterStep, 0.4219}),
    [](const ::testing::TestParamInfo<Moment>& moment) { return moment.param.name; });

// One change to the text screen, in one of two forms: the future's, which is given up, and the
// run's after the load. Each bumps the same version by one, so that what the VGA remembered of
// the future would answer for the run after the load but for the load's forgetting it.
struct ScreenChange {
  const char* name;
  void (*make)(Machine& machine, bool future);
};

const ScreenChange kScreenChanges[] = {
    {"CellOfTheLastRow",  // the run of cells a text row's scan lines share
     [](Machine& machine, bool future) {
       machine.memory().WriteWord(0xB8000 + 24 * 160 + 20, future ? 0x0758 : 0x0759);
     }},
    {"PatternOfTheFont",  // the font's rows, of the prompt's C
     [](Machine& machine, bool future) {
       machine.FindComponent<Vga>()->WritePlaneByte(2, 'C' * 32 + 7, future ? 0xFF : 0x81);
     }},
    {"ColourOfTheText",  // the attribute controller's 16 colours
     [](Machine& machine, bool future) {
       CurrentMachineScope scope(machine);
       WriteDacEntry(7, future ? 63 : 0, 0, future ? 0 : 63);
     }},
};

class ScreenChangeTest : public ::testing::TestWithParam<ScreenChange> {};

// Within the last text row, with every line begun so far drawn (a port write of the VGA draws
// them first), so that the first line the VGA draws after the load reads what the change made.
void RunToTheLastTextRow(Machine& machine) {
  machine.AdvanceTo(Milliseconds(300));
  const Vga& vga = *machine.FindComponent<Vga>();
  machine.AdvanceTo(vga.line_start_ps(vga.frame_timing().lines_per_frame));
  machine.AdvanceTo(vga.line_start_ps(24 * 16 + 5) + Microseconds(5));
  machine.Out(0x3C8, 0);
}

TEST_P(ScreenChangeTest, TheRunAfterALoadShowsItsOwnChangeNotTheFuturesGivenUp) {
  const auto run = [](Machine& machine, Recording& recording) {
    const Picoseconds end_ps = machine.now_ps() + Milliseconds(60);
    machine.set_observer(&recording);
    machine.AdvanceTo(end_ps);
    machine.set_observer(nullptr);
  };
  auto loaded = BuildMachine(MachineProfile{});
  RunToTheLastTextRow(*loaded);
  const std::vector<std::uint8_t> checkpoint = Saved(*loaded);
  GetParam().make(*loaded, true);
  loaded->AdvanceTo(loaded->now_ps() + Milliseconds(30));
  loaded->LoadState(checkpoint);
  GetParam().make(*loaded, false);
  Recording after_load;
  run(*loaded, after_load);

  auto straight = BuildMachine(MachineProfile{});
  RunToTheLastTextRow(*straight);
  GetParam().make(*straight, false);
  Recording uninterrupted;
  run(*straight, uninterrupted);

  EXPECT_EQ(FirstDifference(uninterrupted, after_load), "");
}

INSTANTIATE_TEST_SUITE_P(Changes, ScreenChangeTest, ::testing::ValuesIn(kScreenChanges),
                         [](const ::testing::TestParamInfo<ScreenChange>& change) {
                           return change.param.name;
                         });

TEST(MachineStateRefusalTest, RefusesWhatIsNotThisMachinesCheckpointAndChangesNothing) {
  auto machine = BuildMachine(MachineProfile{});
  CurrentMachineScope scope(*machine);
  GraphicsSetUp();
  while (machine->now_ps() < Milliseconds(100)) GraphicsStep();
  std::vector<std::uint8_t> checkpoint;
  machine->SaveState(checkpoint);
  const Picoseconds checkpoint_ps = machine->now_ps();
  while (machine->now_ps() < Milliseconds(150)) GraphicsStep();

  std::vector<std::uint8_t> foreign;
  BuildMachine(MachineProfile{})->SaveState(foreign);

  std::vector<std::uint8_t> damaged_magic = checkpoint;
  damaged_magic[0] ^= 0xFF;
  std::vector<std::uint8_t> other_format = checkpoint;
  other_format[8] ^= 0x01;
  std::vector<std::uint8_t> longer = checkpoint;
  longer.push_back(0);
  const std::span<const std::uint8_t> whole(checkpoint);
  const struct {
    std::span<const std::uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {whole.first(0), "cut short"},
      {whole.first(20), "cut short"},
      {whole.first(whole.size() / 2), "cut short"},
      {whole.first(whole.size() - 1), "cut short"},
      {foreign, "another machine"},
      {damaged_magic, "not a machine checkpoint"},
      {other_format, "another format"},
      {longer, "after the checkpoint's end"},
  };
  std::vector<std::uint8_t> before;
  machine->SaveState(before);
  for (const auto& refused : cases) {
    SCOPED_TRACE(refused.reason);
    try {
      machine->LoadState(refused.bytes);
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(refused.reason), std::string::npos) << error.what();
    }
    std::vector<std::uint8_t> after;
    machine->SaveState(after);
    EXPECT_TRUE(after == before);
  }
  machine->LoadState(checkpoint);
  EXPECT_EQ(machine->now_ps(), checkpoint_ps);

  // A machine's own checkpoint from before a part was attached to it.
  auto growing = BuildMachine(MachineProfile{});
  std::vector<std::uint8_t> fewer_parts;
  growing->SaveState(fewer_parts);
  growing->Attach(std::make_unique<Bios>(*growing));
  EXPECT_THROW(growing->LoadState(fewer_parts), std::runtime_error);
}

}  // namespace
}  // namespace pc
