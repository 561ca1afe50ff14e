// SPDX-License-Identifier: GPL-2.0-or-later
// Host cost of a checkpoint of the whole PC in the middle of the intro (256 x 256, the song
// playing): Machine::SaveState and LoadState, and the checkpoint's size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/build_machine.h"
#include "pc/core/machine.h"
#include "program/sequence/program.h"

namespace {

constexpr double kIntroSeconds = 6.5;

// Ends the run at the first frame at or after the moment.
class StopAt : public pc::MachineObserver {
 public:
  StopAt(pc::Machine& machine, pc::Picoseconds at_ps) : machine_(machine), at_ps_(at_ps) {}
  void OnFrame(const pc::Frame& frame) override {
    if (frame.time_ps >= at_ps_) machine_.RequestStop("checkpoint bench");
  }

 private:
  pc::Machine& machine_;
  pc::Picoseconds at_ps_;
};

std::unique_ptr<pc::Machine> MachineInTheIntro() {
  pc::MachineProfile profile;
  profile.dos_directory = VORNASK_SOURCE_DIR;
  auto machine = pc::BuildMachine(profile);
  StopAt stop(*machine, static_cast<pc::Picoseconds>(kIntroSeconds * pc::kPicosecondsPerSecond));
  machine->set_observer(&stop);
  machine->Run(&ProgramEntry);
  machine->set_observer(nullptr);
  return machine;
}

void SetSize(benchmark::State& state, const std::vector<std::uint8_t>& checkpoint) {
  state.counters["bytes"] = static_cast<double>(checkpoint.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * checkpoint.size()));
}

void BM_SaveStateInTheIntro(benchmark::State& state) {
  const std::unique_ptr<pc::Machine> machine = MachineInTheIntro();
  std::vector<std::uint8_t> checkpoint;
  for (auto _ : state) {
    machine->SaveState(checkpoint);
    benchmark::DoNotOptimize(checkpoint.data());
  }
  SetSize(state, checkpoint);
}
BENCHMARK(BM_SaveStateInTheIntro)->Unit(benchmark::kMicrosecond);

void BM_LoadStateInTheIntro(benchmark::State& state) {
  const std::unique_ptr<pc::Machine> machine = MachineInTheIntro();
  std::vector<std::uint8_t> checkpoint;
  machine->SaveState(checkpoint);
  for (auto _ : state) machine->LoadState(checkpoint);
  SetSize(state, checkpoint);
}
BENCHMARK(BM_LoadStateInTheIntro)->Unit(benchmark::kMicrosecond);

}  // namespace
