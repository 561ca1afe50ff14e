// SPDX-License-Identifier: GPL-2.0-or-later
// Host cost of the core's one rule of time: one port access, and one second of machine time
// spent in a busy wait on a port; on the bare core (BIOS and DOS only) and on the whole PC.
#include <benchmark/benchmark.h>

#include <memory>

#include "pc/build_machine.h"
#include "pc/core/machine.h"
#include "pc/program_interface/ports.h"
#include "tests/pc/core/test_machine.h"

namespace {

enum class Pc { kCore, kWhole };

std::unique_ptr<pc::Machine> Build(Pc kind) {
  return kind == Pc::kCore ? pc_test::BuildCoreMachine() : pc::BuildMachine({});
}

void BM_PortRead(benchmark::State& state, Pc kind) {
  auto machine = Build(kind);
  pc::CurrentMachineScope scope(*machine);
  for (auto _ : state) benchmark::DoNotOptimize(pc::InPort(pc_test::kUnclaimedPort));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_PortRead, core, Pc::kCore);
BENCHMARK_CAPTURE(BM_PortRead, whole_pc, Pc::kWhole);

void BM_PortWrite(benchmark::State& state, Pc kind) {
  auto machine = Build(kind);
  pc::CurrentMachineScope scope(*machine);
  for (auto _ : state) pc::OutPort(pc_test::kUnclaimedPort, 0x55);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_PortWrite, core, Pc::kCore);

// Reads an unclaimed port until a second of machine time has passed, as a program polls.
void BM_BusyWaitSecond(benchmark::State& state, Pc kind) {
  auto machine = Build(kind);
  pc::CurrentMachineScope scope(*machine);
  std::int64_t reads = 0;
  for (auto _ : state) {
    const pc::Picoseconds end = machine->now_ps() + pc::kPicosecondsPerSecond;
    while (machine->now_ps() < end) {
      benchmark::DoNotOptimize(pc::InPort(pc_test::kUnclaimedPort));
      ++reads;
    }
  }
  state.counters["port_reads"] =
      benchmark::Counter(static_cast<double>(reads), benchmark::Counter::kAvgIterations);
  state.counters["machine_s_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_BusyWaitSecond, core, Pc::kCore)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BusyWaitSecond, whole_pc, Pc::kWhole)->Unit(benchmark::kMillisecond);

}  // namespace
