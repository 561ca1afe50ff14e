// SPDX-License-Identifier: GPL-2.0-or-later
// Host cost of the AdLib card's sound: one second of machine time with all nine voices sounding,
// and one second of the player kit playing a song through the ports.
#include <benchmark/benchmark.h>

#include <memory>

#include "pc/adlib/adlib_card.h"
#include "pc/adlib/opl_timing.h"
#include "pc/build_machine.h"
#include "pc/core/machine.h"
#include "pc/program_interface/memory.h"
#include "pc/program_interface/player_kit.h"
#include "tests/pc/hsc/test_module.h"

namespace {

// Both benchmarks set up a machine once, outside the timed loop, then advance it by one machine
// second per iteration, so sound state carries over from one iteration to the next. This observer
// receives the samples and keeps the optimiser from discarding them.
class SampleSink : public pc::MachineObserver {
 public:
  void OnSamples(std::span<const std::int16_t> samples) override {
    benchmark::DoNotOptimize(samples.data());
  }
};

void BM_AdlibSecondOfNineVoices(benchmark::State& state) {
  pc::Machine machine{pc::MachineProfile{}};
  machine.DisableInterrupts();  // a bare machine: no BIOS to take the ticks
  SampleSink sink;
  machine.set_observer(&sink);
  machine.Attach(std::make_unique<pc::AdlibCard>(machine));
  // The index port selects the register that the data port then fills, so the order of the two
  // writes matters.
  const auto write = [&](int index, int value) {
    machine.Out(0x388, static_cast<std::uint8_t>(index));
    machine.Out(0x389, static_cast<std::uint8_t>(value));
  };
  // Offsets of each channel's first operator; its second lies 3 higher, hence the 0x20 and 0x23
  // pairs below.
  constexpr int kOperator[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
  for (int channel = 0; channel < 9; ++channel) {
    const int op = kOperator[channel];
    // Bit 0x20 holds the envelope at its sustain level while the key is on, so the voice doesn't
    // die away during the run.
    write(0x20 + op, 0x21);
    write(0x23 + op, 0x21);
    write(0x40 + op, 0x18);
    write(0x43 + op, 0x04);
    write(0x60 + op, 0xF4);
    write(0x63 + op, 0xF4);
    write(0x80 + op, 0x44);
    write(0x83 + op, 0x44);
    write(0xA0 + channel, 0x40 + 16 * channel);
    // Key on, block 4, and F-number high bits 1: channel 0 gets F-number 0x140, channel 8 gets
    // 0x1C0.
    write(0xB0 + channel, 0x31);
  }
  for (auto _ : state) machine.Advance(pc::kPicosecondsPerSecond);
  state.counters["samples_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * pc::kOplSampleRateHz, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdlibSecondOfNineVoices)->Unit(benchmark::kMillisecond);

void BM_AdlibSecondOfKitPlaying(benchmark::State& state) {
  auto machine = pc::BuildMachine(pc::MachineProfile{});
  // Must precede the calls below, which take no machine argument.
  pc::CurrentMachineScope scope(*machine);
  SampleSink sink;
  machine->set_observer(&sink);
  const pc::FarPointer song = pc::PlaceInDataSegment(test_module::BuildElevenPositions());
  pc::Registers registers;
  // The kit is handed the song's address in ES:SI.
  registers.es = song.segment;
  registers.si = song.offset;
  pc::CallPlayerKit(registers);
  for (auto _ : state) machine->Advance(pc::kPicosecondsPerSecond);
}
BENCHMARK(BM_AdlibSecondOfKitPlaying)->Unit(benchmark::kMillisecond);

}  // namespace
