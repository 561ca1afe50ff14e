// SPDX-License-Identifier: GPL-2.0-or-later
// Moving through a run with the timeline on: a seek to a moment already played (median and
// worst over moments spread through the whole program), a seek to a moment not yet reached (the
// whole program's length, from power-on), what the checkpoints of a whole run take, the
// store's bound over a long run (the intro left running), and a rewind from the end of the run
// to its start as the window shows it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/host_session.h"
#include "host/common/key_script.h"
#include "program/sequence/program.h"
#include "program/sequence/program_state.h"

namespace {

// The README's run: a key 30 s into the intro, the NFO, a key 10 s into the greetings.
constexpr const char* kKeyScript = "30:space,70:space";
constexpr pc::Picoseconds kSecond = pc::kPicosecondsPerSecond;

// A host that does nothing but hand control back when a move is done.
class BenchSession : public host::HostSession {
 public:
  explicit BenchSession(const char* key_script = kKeyScript) {
    EnableTimeline(ProgramStateBlocks());
    pc::MachineProfile profile;
    profile.dos_directory = VORNASK_SOURCE_DIR;  // where VORNASK.NFO lies
    Start(profile, *host::ParseKeyScript(key_script, nullptr));
    Begin(&ProgramEntry);
  }
  // Host seconds from the request to the moment's frame there.
  double TimedSeek(pc::Picoseconds time_ps) {
    const auto start = std::chrono::steady_clock::now();
    Seek(time_ps);
    Resume();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 protected:
  void HandleSeekDone() override { RequestTurn(); }
  pc::Picoseconds Step(pc::Picoseconds now_ps) override {
    if (stop_at_ps > 0 && now_ps >= stop_at_ps) RequestStop("long enough");
    return now_ps + pc::Milliseconds(20);
  }

 public:
  pc::Picoseconds stop_at_ps = 0;
};

void BM_TimelineSeekPlayed(benchmark::State& state) {
  BenchSession session;
  session.Resume();  // the whole run, to its end
  const pc::Picoseconds end_ps = session.now_ps();
  // Moments through the whole program, not on checkpoints, in an order that jumps about.
  std::vector<pc::Picoseconds> moments;
  for (int index = 0; index < 97; ++index)
    moments.push_back((end_ps - kSecond / 10) / 97 * ((index * 37) % 97) + 12'345'678);
  std::vector<double> seconds;
  for (auto _ : state) {
    for (const pc::Picoseconds moment : moments) seconds.push_back(session.TimedSeek(moment));
    state.SetIterationTime(seconds.back());
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
  state.counters["worst_ms"] = seconds.back() * 1e3;
  state.counters["store_mib"] = static_cast<double>(session.checkpoints().bytes()) / (1 << 20);
  state.counters["checkpoints"] = static_cast<double>(session.checkpoints().size());
  state.counters["machine_s"] = pc::ToSeconds(end_ps);
}
BENCHMARK(BM_TimelineSeekPlayed)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TimelineSeekCold(benchmark::State& state) {
  double seconds = 0;
  pc::Picoseconds end_ps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      BenchSession whole;
      whole.Resume();
      end_ps = whole.now_ps();
    }
    BenchSession session;
    state.ResumeTiming();
    // A link opened cold: the moment just before the program's end.
    seconds = session.TimedSeek(end_ps - kSecond / 10);
    state.SetIterationTime(seconds);
  }
  state.counters["cold_ms"] = seconds * 1e3;
  state.counters["machine_s"] = pc::ToSeconds(end_ps);
}
BENCHMARK(BM_TimelineSeekCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The window's held rewind: a picture every 1/32 s of the wall clock, each 1/16 s of machine time
// before the last (WindowSession::kRewindPictureNs, kRewindSpacing), the next stretch made while
// the last picture of a stretch is on, so that only what its making takes beyond a picture's
// time delays the pictures: the pictures shown a second over the whole way back from the end of
// the run to its start, and at the slowest stretch.
void BM_TimelineRewind(benchmark::State& state) {
  constexpr double kPictureSeconds = 1.0 / 32;
  constexpr pc::Picoseconds kSpacing = pc::Microseconds(62'500);
  BenchSession session;
  session.Resume();
  std::size_t pictures = 0;
  double making_seconds = 0;
  double shown_seconds = 0;
  double slowest_making = 0;
  double slowest_rate = 1e9;
  for (auto _ : state) {
    pc::Picoseconds before_ps = session.newest_frame()->time_ps;
    while (before_ps > 0) {
      const auto start = std::chrono::steady_clock::now();
      session.Rewind(before_ps, kSpacing);
      session.Resume();
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const std::vector<pc::Frame>& made = session.rewind_pictures();
      const pc::Picoseconds next_ps = made.empty() ? 0 : made.back().time_ps;
      if (next_ps >= before_ps) break;
      const double stretch_seconds = static_cast<double>(made.size()) * kPictureSeconds +
                                     std::max(0.0, seconds - kPictureSeconds);
      pictures += made.size();
      making_seconds += seconds;
      shown_seconds += stretch_seconds;
      slowest_making = std::max(slowest_making, seconds);
      if (!made.empty())
        slowest_rate = std::min(slowest_rate, static_cast<double>(made.size()) / stretch_seconds);
      before_ps = next_ps;
    }
    state.SetIterationTime(making_seconds);
  }
  state.counters["pictures"] = static_cast<double>(pictures);
  state.counters["rate"] = static_cast<double>(pictures) / shown_seconds;
  state.counters["slowest_rate"] = slowest_rate;
  state.counters["slowest_stretch_ms"] = slowest_making * 1e3;
}
BENCHMARK(BM_TimelineRewind)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The intro left running: the store's size as the run grows, which thinning holds to its budget.
void BM_TimelineLongRun(benchmark::State& state) {
  const pc::Picoseconds length_ps = state.range(0) * kSecond;
  for (auto _ : state) {
    BenchSession session("");  // no key: the intro goes on
    session.stop_at_ps = length_ps;
    const auto start = std::chrono::steady_clock::now();
    session.Resume();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["store_mib"] = static_cast<double>(session.checkpoints().bytes()) / (1 << 20);
    state.counters["checkpoints"] = static_cast<double>(session.checkpoints().size());
    state.counters["spacing_s"] = pc::ToSeconds(session.checkpoints().spacing_ps());
  }
}
BENCHMARK(BM_TimelineLongRun)
    ->Arg(600)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
