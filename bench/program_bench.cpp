// SPDX-License-Identifier: GPL-2.0-or-later
// Host cost of the whole program in the recorder (intro, NFO, greetings, with sound and every
// frame drawn), beside the cost of the sound core alone making the same calls as in the run (the
// same register writes between the same blocks of samples): the share of everything that is not
// the synthesiser, measured in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/common/key_script.h"
#include "host/record/recording.h"
#include "pc/adlib/adlib_card.h"
#include "pc/adlib/nuked_opl_core.h"
#include "pc/build_machine.h"
#include "pc/core/machine.h"
#include "program/sequence/program.h"

namespace {

// The README's run: a key 30 s into the intro, the NFO, a key 10 s into the greetings.
constexpr const char* kKeyScript = "30:space,70:space";

// One call the card made of its core: a block of `samples` samples, or (samples 0) a register
// write.
struct CoreCall {
  std::uint32_t samples = 0;
  std::uint8_t index = 0;
  std::uint8_t value = 0;
};

struct SoundScript {
  std::vector<CoreCall> calls;
  std::size_t largest_block = 0;
};

// The default core, noting each call the card makes of it.
class NotingOplCore : public pc::OplCore {
 public:
  explicit NotingOplCore(SoundScript& script) : script_(script) {}
  void Reset() override { core_.Reset(); }
  void WriteRegister(std::uint8_t index, std::uint8_t value) override {
    script_.calls.push_back({0, index, value});
    core_.WriteRegister(index, value);
  }
  void Generate(std::span<std::int16_t> samples) override {
    core_.Generate(samples);
    if (samples.empty()) return;
    script_.calls.push_back({static_cast<std::uint32_t>(samples.size()), 0, 0});
    script_.largest_block = std::max(script_.largest_block, samples.size());
  }
  void SerializeState(pc::StateSerializer& state) override { core_.SerializeState(state); }

 private:
  SoundScript& script_;
  pc::NukedOplCore core_;
};

pc::MachineProfile ProgramProfile() {
  pc::MachineProfile profile;
  profile.dos_directory = VORNASK_SOURCE_DIR;  // where VORNASK.NFO lies
  return profile;
}

std::vector<host::ScriptedKey> Keys() {
  std::string error;
  return *host::ParseKeyScript(kKeyScript, &error);
}

// What the card asked of its core in the whole run, taken once.
const SoundScript& ProgramSoundScript() {
  static const SoundScript script = [] {
    SoundScript noted;
    auto machine = pc::BuildMachine(ProgramProfile(), std::make_unique<NotingOplCore>(noted));
    for (const host::ScriptedKey& key : Keys()) {
      machine->keyboard().Schedule(key.at.time_ps, key.press);
      machine->keyboard().Schedule(key.at.time_ps + host::kKeyHoldTime, key.release);
    }
    machine->Run(&ProgramEntry);
    return noted;
  }();
  return script;
}

// The sound core alone: the card's calls again, in its blocks, so that the core does what it did
// in the run, its cheap silent form included wherever the card's blocks let it in.
double SoundCoreSeconds(const SoundScript& script) {
  const auto start = std::chrono::steady_clock::now();
  pc::NukedOplCore core;
  core.Reset();
  std::vector<std::int16_t> block(script.largest_block);
  for (const CoreCall& call : script.calls) {
    if (call.samples == 0) {
      core.WriteRegister(call.index, call.value);
    } else {
      core.Generate(std::span(block.data(), call.samples));
    }
  }
  benchmark::DoNotOptimize(block.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Iteration time: one whole run in the recorder, with its WAV written.
void BM_RecorderWholeProgram(benchmark::State& state) {
  const SoundScript& script = ProgramSoundScript();
  const std::filesystem::path wav =
      std::filesystem::temp_directory_path() / "vornask_bench_program.wav";
  double recorder_seconds = 0;
  double sound_core_seconds = 0;
  double machine_seconds = 0;
  for (auto _ : state) {
    record::RecordingOptions options;
    options.profile = ProgramProfile();
    options.keys = Keys();
    options.wav_path = wav.string();
    // The sound core alone just before and just after the run, so that a host whose speed drifts
    // (a shared machine) weighs on both sides of the ratio alike.
    const double sound_core_before = SoundCoreSeconds(script);
    const auto start = std::chrono::steady_clock::now();
    record::Recording recording(std::move(options));
    const record::RecordingResult result = recording.Run(&ProgramEntry);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (result.run.end != pc::RunResult::End::kExited) state.SkipWithError("the run did not end");
    recorder_seconds += seconds;
    machine_seconds += pc::ToSeconds(result.machine_time_ps);
    sound_core_seconds += (sound_core_before + SoundCoreSeconds(script)) / 2;
  }
  std::filesystem::remove(wav);
  state.counters["sound_core_s"] = sound_core_seconds / static_cast<double>(state.iterations());
  state.counters["recorder_per_sound_core"] = recorder_seconds / sound_core_seconds;
  state.counters["times_real_time"] = machine_seconds / recorder_seconds;
}
BENCHMARK(BM_RecorderWholeProgram)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
