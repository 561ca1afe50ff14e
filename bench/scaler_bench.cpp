// SPDX-License-Identifier: GPL-2.0-or-later
// The sharp scaler per frame: a whole 720 x 400 text frame and a 512 x 512 graphics frame into the
// window's default 960 x 720 and into 1920 x 1440, and a text frame of which one character row
// changed, and a scrolling text frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/common/sharp_scaler.h"

namespace {

std::vector<std::uint32_t> RandomPicture(int width, int height, unsigned seed = 3) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (std::uint32_t& pixel : pixels) pixel = random() & 0xFFFFFF;
  return pixels;
}

void BM_SharpScaleWholeFrame(benchmark::State& state) {
  const auto source_width = static_cast<int>(state.range(0));
  const auto source_height = static_cast<int>(state.range(1));
  const auto output_width = static_cast<int>(state.range(2));
  const int output_height = output_width * 3 / 4;
  // Two pictures by turns, so that no row is the one scaled before.
  const std::vector<std::uint32_t> sources[2] = {RandomPicture(source_width, source_height, 3),
                                                 RandomPicture(source_width, source_height, 4)};
  std::vector<std::uint32_t> output(static_cast<std::size_t>(output_width) * output_height);
  host::SharpScaler scaler(source_width, source_height, output_width, output_height);
  int turn = 0;
  for (auto _ : state) {
    scaler.Scale(sources[turn].data(), output.data(), output_width);
    turn ^= 1;
    benchmark::DoNotOptimize(output.data());
  }
}
BENCHMARK(BM_SharpScaleWholeFrame)
    ->Args({720, 400, 960})
    ->Args({512, 512, 960})
    ->Args({720, 400, 1920})
    ->Unit(benchmark::kMicrosecond);

void BM_SharpScaleOneCharacterRow(benchmark::State& state) {
  const std::vector<std::uint32_t> source = RandomPicture(720, 400);
  std::vector<std::uint32_t> output(960 * 720);
  host::SharpScaler scaler(720, 400, 960, 720);
  scaler.Scale(source.data(), output.data(), 960);
  std::vector<std::uint8_t> changed(400, 0);
  std::fill(changed.begin() + 160, changed.begin() + 176, std::uint8_t{1});
  for (auto _ : state) {
    benchmark::DoNotOptimize(scaler.ScaleChangedRows(source.data(), changed, output.data(), 960));
  }
}
BENCHMARK(BM_SharpScaleOneCharacterRow)->Unit(benchmark::kMicrosecond);

// A text screen scrolling by one scan line a frame, as the NFO viewer does: every row changed.
void BM_SharpScaleScrollingText(benchmark::State& state) {
  const std::vector<std::uint32_t> page = RandomPicture(720, 800);
  std::vector<std::uint32_t> output(960 * 720);
  host::SharpScaler scaler(720, 400, 960, 720);
  const std::vector<std::uint8_t> changed(400, 1);
  int top = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scaler.ScaleChangedRows(&page[static_cast<std::size_t>(top) * 720],
                                                     changed, output.data(), 960));
    top = (top + 1) % 400;
  }
}
BENCHMARK(BM_SharpScaleScrollingText)->Unit(benchmark::kMicrosecond);

}  // namespace
