// SPDX-License-Identifier: GPL-2.0-or-later
// The sound core alone, paced as the window paces the machine: 20 ms of sound made, then a sleep
// until that sound's wall time is up. What a second of sound costs such a process, against the
// same work back to back: the floor under the window's share of a core on the machine at hand.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "bench/nine_voices.h"
#include "pc/adlib/nuked_opl_core.h"
#include "pc/adlib/opl_timing.h"

namespace {

constexpr int kSliceMs = 20;
constexpr int kSliceSamples = static_cast<int>(pc::kOplSampleRateHz) * kSliceMs / 1000;

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One iteration: a second of sound in 20 ms slices, paced (argument 1) or back to back (0).
void BM_SoundCoreSecondInSlices(benchmark::State& state) {
  const bool paced = state.range(0) != 0;
  pc::NukedOplCore core;
  bench::SoundNineVoices(core);
  std::vector<std::int16_t> slice(kSliceSamples);
  double cpu_seconds = 0;
  double wall_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ThreadCpuSeconds();
    for (int made_ms = 0; made_ms < 1000; made_ms += kSliceMs) {
      core.Generate(slice);
      benchmark::DoNotOptimize(slice.data());
      if (paced)
        std::this_thread::sleep_until(start + std::chrono::milliseconds(made_ms + kSliceMs));
    }
    cpu_seconds += ThreadCpuSeconds() - cpu_start;
    wall_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["cpu_ms_per_sound_s"] =
      cpu_seconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["cpu_share"] = cpu_seconds / wall_seconds;
}
BENCHMARK(BM_SoundCoreSecondInSlices)
    ->ArgName("paced")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
