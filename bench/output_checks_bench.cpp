// SPDX-License-Identifier: GPL-2.0-or-later
// Host cost of the checks made before a recorder run, with as many shots as a user may ask for:
// the outputs are compared in one pass, so that 20,000 shots cost little more than their stats.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "host/common/moments.h"
#include "host/record/output_checks/output_paths.h"

namespace {

void BM_CheckOutputPathsOfManyShots(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "vornask-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("cannot make a scratch folder");
    return;
  }
  record::RecordingOptions options;
  options.out_directory = folder;
  options.profile.dos_directory = folder;
  for (int frame = 0; frame < state.range(0); ++frame) {
    host::Moment shot;
    shot.kind = host::Moment::Kind::kFrame;
    shot.frame = static_cast<std::uint64_t>(frame);
    shot.label = "f" + std::to_string(frame);
    options.shots.push_back(shot);
  }
  for (auto _ : state) benchmark::DoNotOptimize(record::CheckOutputPaths(options));
  state.counters["shots"] = static_cast<double>(state.range(0));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CheckOutputPathsOfManyShots)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
