// SPDX-License-Identifier: GPL-2.0-or-later
// Host cost of the VGA: a second of machine time in text mode and in the 256 x 256 mode with the
// time driven by a busy wait on 3DAh as the program's retrace waits do, and the cost of drawing
// one frame whose every line has to be drawn anew.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "pc/build_machine.h"
#include "pc/core/machine.h"
#include "pc/vga/vga.h"

namespace {

// Without a sound card, so that only the display's cost is measured.
pc::MachineProfile SilentProfile() {
  pc::MachineProfile profile;
  profile.adlib = false;
  return profile;
}

std::unique_ptr<pc::Machine> TextMachine() {
  auto machine = pc::BuildMachine(SilentProfile());
  // A full screen of text in all attributes.
  for (std::uint32_t cell = 0; cell < 2000; ++cell) {
    machine->memory().WriteWord(
        0xB8000 + 2 * cell,
        static_cast<std::uint16_t>(((cell * 7) & 0x7F) << 8 | (0x21 + cell % 90)));
  }
  return machine;
}

void SetRegister(pc::Machine& machine, std::uint16_t port, std::uint8_t index, std::uint8_t value) {
  if (port == 0x3C0) {
    machine.In(0x3DA);
    machine.Out(0x3C0, static_cast<std::uint8_t>(index | 0x20));
    machine.Out(0x3C0, value);
  } else if (port == 0x3C2) {
    machine.Out(0x3C2, value);
  } else {
    machine.Out(port, index);
    machine.Out(static_cast<std::uint16_t>(port + 1), value);
  }
}

// Mode 13h turned into 256 x 256 pixels, every pixel set.
std::unique_ptr<pc::Machine> Mode256Machine() {
  auto machine = pc::BuildMachine(SilentProfile());
  pc::Registers registers;
  registers.ax = 0x0013;
  machine->CallInterrupt(0x10, registers);
  struct Write {
    std::uint16_t port;
    std::uint8_t index;
    std::uint8_t value;
  };
  static constexpr Write kWrites[] = {
      {0x3D4, 0x11, 0x2C}, {0x3D4, 0x00, 0x5F}, {0x3D4, 0x01, 0x3F}, {0x3D4, 0x02, 0x40},
      {0x3D4, 0x03, 0x82}, {0x3D4, 0x04, 0x4E}, {0x3D4, 0x05, 0x9A}, {0x3D4, 0x06, 0x23},
      {0x3D4, 0x07, 0xB2}, {0x3D4, 0x08, 0x00}, {0x3D4, 0x09, 0x61}, {0x3D4, 0x10, 0x0A},
      {0x3D4, 0x11, 0xAC}, {0x3D4, 0x12, 0xFF}, {0x3D4, 0x13, 0x20}, {0x3D4, 0x14, 0x40},
      {0x3D4, 0x15, 0x07}, {0x3D4, 0x16, 0x17}, {0x3D4, 0x17, 0xA3}, {0x3C4, 0x01, 0x01},
      {0x3C4, 0x04, 0x0E}, {0x3CE, 0x05, 0x40}, {0x3CE, 0x06, 0x05}, {0x3C0, 0x10, 0x41},
      {0x3C2, 0x00, 0xE3}, {0x3C0, 0x13, 0x00}};
  for (const Write& write : kWrites) SetRegister(*machine, write.port, write.index, write.value);
  for (std::uint32_t offset = 0; offset < 0x10000; ++offset) {
    machine->memory().Write(0xA0000 + offset, static_cast<std::uint8_t>((offset >> 8) ^ offset));
  }
  return machine;
}

void BusyWaitOneSecond(pc::Machine& machine) {
  const pc::Picoseconds end_ps = machine.now_ps() + pc::kPicosecondsPerSecond;
  while (machine.now_ps() < end_ps) benchmark::DoNotOptimize(machine.In(0x3DA));
}

void RunOneFrame(pc::Machine& machine) {
  pc::Vga& vga = *machine.FindComponent<pc::Vga>();
  const std::uint64_t finished = vga.frames_finished();
  while (vga.frames_finished() == finished) {
    machine.AdvanceTo(vga.line_start_ps(vga.frame_timing().display_lines));
    if (vga.frames_finished() == finished) {
      machine.AdvanceTo(vga.line_start_ps(vga.frame_timing().lines_per_frame));
    }
  }
}

void BM_TextModeSecondOfBusyWait(benchmark::State& state) {
  auto machine = TextMachine();
  for (auto _ : state) BusyWaitOneSecond(*machine);
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(machine->FindComponent<pc::Vga>()->frames_finished()) /
                         pc::ToSeconds(machine->now_ps()));
}
BENCHMARK(BM_TextModeSecondOfBusyWait)->Unit(benchmark::kMillisecond);

void BM_Mode256SecondOfBusyWait(benchmark::State& state) {
  auto machine = Mode256Machine();
  for (auto _ : state) BusyWaitOneSecond(*machine);
}
BENCHMARK(BM_Mode256SecondOfBusyWait)->Unit(benchmark::kMillisecond);

// Every frame with all its pixels new, as under the plasma: 65,536 stores in the vertical blanking,
// then a busy wait for the next retrace.
void BM_Mode256SecondRedrawnEveryFrame(benchmark::State& state) {
  auto machine = Mode256Machine();
  std::uint8_t phase = 0;
  for (auto _ : state) {
    const pc::Picoseconds end_ps = machine->now_ps() + pc::kPicosecondsPerSecond;
    while (machine->now_ps() < end_ps) {
      while ((machine->In(0x3DA) & 0x08) == 0) {
      }
      ++phase;
      for (std::uint32_t offset = 0; offset < 0x10000; ++offset) {
        machine->memory().Write(0xA0000 + offset, static_cast<std::uint8_t>(offset + phase));
      }
      while ((machine->In(0x3DA) & 0x08) != 0) {
      }
    }
  }
}
BENCHMARK(BM_Mode256SecondRedrawnEveryFrame)->Unit(benchmark::kMillisecond);

// One frame of which no line can be reused: a colour every line uses changes before each.
void FramesWithAllLinesNew(benchmark::State& state, pc::Machine& machine) {
  std::uint8_t level = 0;
  for (auto _ : state) {
    level = static_cast<std::uint8_t>((level + 1) & 0x3F);
    machine.Out(0x3C8, 0);
    for (int c = 0; c < 3; ++c) machine.Out(0x3C9, level);
    RunOneFrame(machine);
  }
}

void BM_TextFrameAllLinesNew(benchmark::State& state) {
  FramesWithAllLinesNew(state, *TextMachine());
}
BENCHMARK(BM_TextFrameAllLinesNew)->Unit(benchmark::kMicrosecond);

void BM_Mode256FrameAllLinesNew(benchmark::State& state) {
  FramesWithAllLinesNew(state, *Mode256Machine());
}
BENCHMARK(BM_Mode256FrameAllLinesNew)->Unit(benchmark::kMicrosecond);

void BM_TextFrameUnchanged(benchmark::State& state) {
  auto machine = TextMachine();
  for (auto _ : state) RunOneFrame(*machine);
}
BENCHMARK(BM_TextFrameUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
