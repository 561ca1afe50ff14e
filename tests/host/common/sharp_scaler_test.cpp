// SPDX-License-Identifier: GPL-2.0-or-later
// The sharp scaler: equal dots equal at every size a host uses, light kept, exact where the
// factor is whole, and changed rows giving what a whole scale gives.
#include "host/common/sharp_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using host::RowSpan;
using host::SharpScaler;

struct Size {
  int width;
  int height;
};

std::vector<std::uint32_t> ScaleAll(SharpScaler& scaler, const std::vector<std::uint32_t>& source) {
  std::vector<std::uint32_t> output(static_cast<std::size_t>(scaler.output_width()) *
                                    static_cast<std::size_t>(scaler.output_height()));
  scaler.Scale(source.data(), output.data(), scaler.output_width());
  return output;
}

// The blue channel's light of each output pixel, in dots' worth (255 = one whole pixel lit).
double Light(const std::vector<std::uint32_t>& pixels) {
  double sum = 0;
  for (const std::uint32_t pixel : pixels) sum += (pixel & 0xFF) / 255.0;
  return sum;
}

// The sizes the hosts meet: the machine's modes into the window's and the video's sizes, larger
// and smaller.
const Size kSources[] = {{720, 400}, {512, 512}, {640, 400}, {320, 200}, {640, 350}};
const Size kOutputs[] = {{960, 720},   {1280, 960},  {1440, 1080}, {1024, 768}, {800, 600},
                         {1920, 1440}, {2880, 2160}, {727, 545},   {640, 480},  {333, 250}};

// One dot lit on a black line, at every place along it: the light it gives, and the pixels it
// reaches, are the same wherever it lies.
TEST(SharpScaler, EveryDotGivesTheSameLightAndSpread) {
  for (const Size source : kSources) {
    for (const Size output : kOutputs) {
      SharpScaler scaler(source.width, 1, output.width, 1);
      const double scale = static_cast<double>(output.width) / source.width;
      std::vector<std::uint32_t> line(static_cast<std::size_t>(source.width), 0);
      for (int dot = 0; dot < source.width; ++dot) {
        line[static_cast<std::size_t>(dot)] = 0xFFFFFF;
        const std::vector<std::uint32_t> out = ScaleAll(scaler, line);
        line[static_cast<std::size_t>(dot)] = 0;
        int reached = 0;
        int partial = 0;
        for (const std::uint32_t pixel : out) {
          if (pixel == 0) continue;
          ++reached;
          if (pixel != 0xFFFFFF) ++partial;
          // Grey, never coloured: the channels are weighted alike.
          EXPECT_EQ(pixel, (pixel & 0xFF) * 0x010101u);
        }
        // Each pixel's share is rounded to 1/256, and its level to a whole step.
        EXPECT_NEAR(Light(out), scale, reached * (1 / 256.0 + 0.5 / 255) + 1e-9)
            << source.width << " -> " << output.width << " dot " << dot;
        EXPECT_LE(reached, static_cast<int>(std::ceil(scale)) + 1);
        // Magnified, an edge blends over one pixel at most.
        if (scale >= 1) {
          EXPECT_LE(partial, 2) << source.width << " -> " << output.width;
        }
        if (testing::Test::HasFailure()) return;
      }
    }
  }
}

// A character of 9 x 16 dots at every cell of an 80 x 25 text screen shows with the same light
// and the same bounds wherever it stands.
TEST(SharpScaler, TheSameCharacterLooksTheSameEverywhere) {
  static const char* const kGlyph[16] = {".........", ".........", "..XXXXX..", ".XX...XX.",
                                         ".XX...XX.", ".XX..XXX.", ".XX.XXXX.", ".XXXX.XX.",
                                         ".XXX..XX.", ".XX...XX.", ".XX...XX.", "..XXXXX..",
                                         ".........", ".........", ".........", "........."};
  for (const Size output : {Size{960, 720}, Size{1280, 960}, Size{1440, 1080}}) {
    SharpScaler scaler(720, 400, output.width, output.height);
    const double cell_area = 9.0 * output.width / 720 * 16.0 * output.height / 400;
    std::vector<std::uint32_t> screen(720 * 400, 0);
    std::vector<double> lights;
    for (int cell_row = 0; cell_row < 25; cell_row += 5) {
      for (int cell_column = 0; cell_column < 80; cell_column += 11) {
        std::fill(screen.begin(), screen.end(), 0u);
        for (int y = 0; y < 16; ++y) {
          for (int x = 0; x < 9; ++x) {
            if (kGlyph[y][x] == 'X') {
              screen[static_cast<std::size_t>((cell_row * 16 + y) * 720 + cell_column * 9 + x)] =
                  0xAAAAAA;
            }
          }
        }
        lights.push_back(Light(ScaleAll(scaler, screen)));
      }
    }
    const auto [least, most] = std::minmax_element(lights.begin(), lights.end());
    // Rounding of 1/256 a pixel over the character's blended pixels, never a dot's worth.
    EXPECT_LT(*most - *least, cell_area / 64) << output.width << "x" << output.height;
  }
}

// A whole factor is plain repetition; the same size is a copy; a flat colour stays flat at any
// size.
TEST(SharpScaler, ExactWhereNothingNeedsBlending) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> source(64 * 40);
  for (std::uint32_t& pixel : source) pixel = random() & 0xFFFFFF;

  SharpScaler same(64, 40, 64, 40);
  EXPECT_EQ(ScaleAll(same, source), source);

  SharpScaler whole(64, 40, 192, 80);  // 3 across, 2 down
  const std::vector<std::uint32_t> out = ScaleAll(whole, source);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 192; ++x) {
      ASSERT_EQ(out[static_cast<std::size_t>(y * 192 + x)],
                source[static_cast<std::size_t>((y / 2) * 64 + x / 3)]);
    }
  }

  const std::vector<std::uint32_t> flat(64 * 40, 0x123456);
  for (const Size output : {Size{100, 75}, Size{37, 23}, Size{1000, 999}}) {
    SharpScaler scaler(64, 40, output.width, output.height);
    for (const std::uint32_t pixel : ScaleAll(scaler, flat)) ASSERT_EQ(pixel, 0x123456u);
  }
}

// Halved, each pixel is the mean of its four dots (rounded once a pass).
TEST(SharpScaler, MinifiedPixelsAreTheMeanOfTheirDots) {
  const std::vector<std::uint32_t> source = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,  //
                                             0x0000FF, 0x00FF00, 0xFFFFFF, 0xFFFFFF};
  SharpScaler scaler(4, 2, 2, 1);
  EXPECT_EQ(ScaleAll(scaler, source), (std::vector<std::uint32_t>{0x404040, 0x80C0C0}));
  // Every byte, the top one too (the page's opaque alpha), across more than two dots a pixel.
  const std::vector<std::uint32_t> opaque = {0xFF000000, 0xFF0000FF, 0xFFFF0000, 0x7F00FF00,
                                             0xFF000000, 0xFF0000FF, 0xFFFF0000, 0x7F00FF00};
  SharpScaler quarters(4, 2, 1, 1);
  EXPECT_EQ(ScaleAll(quarters, opaque), (std::vector<std::uint32_t>{0xDF404040}));
}

// Frames whose rows change at random: scaling the changed rows leaves the output as a whole
// scale of the frame would, and reports the rows it rewrote.
TEST(SharpScaler, ChangedRowsGiveTheWholeScale) {
  std::mt19937 random(11);
  for (const Size output : {Size{960, 720}, Size{300, 200}}) {
    SharpScaler incremental(720, 400, output.width, output.height);
    std::vector<std::uint32_t> frame(720 * 400);
    for (std::uint32_t& pixel : frame) pixel = random() & 0xFFFFFF;
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(output.width * output.height));
    std::vector<std::uint8_t> changed(400, 1);
    incremental.ScaleChangedRows(frame.data(), changed, shown.data(), output.width);
    for (int round = 0; round < 5; ++round) {
      std::fill(changed.begin(), changed.end(), std::uint8_t{0});
      const std::vector<std::uint32_t> before = shown;
      int first_changed = 400;
      int last_changed = -1;
      for (int n = 0; n < 1 + round * 3; ++n) {
        const int row = static_cast<int>(random() % 400);
        changed[static_cast<std::size_t>(row)] = 1;
        first_changed = std::min(first_changed, row);
        last_changed = std::max(last_changed, row);
        for (int x = 0; x < 720; ++x)
          frame[static_cast<std::size_t>(row * 720 + x)] = random() & 0xFFFFFF;
      }
      const RowSpan span =
          incremental.ScaleChangedRows(frame.data(), changed, shown.data(), output.width);
      SharpScaler whole(720, 400, output.width, output.height);
      ASSERT_EQ(shown, ScaleAll(whole, frame)) << "round " << round;
      // Rows outside the reported span are untouched, and the span is no wider than the rows
      // that the changed rows reach.
      for (int y = 0; y < output.height; ++y) {
        if (y >= span.first && y < span.end) continue;
        for (int x = 0; x < output.width; ++x) {
          const auto at = static_cast<std::size_t>(y * output.width + x);
          ASSERT_EQ(shown[at], before[at]);
        }
      }
      EXPECT_GE(span.first, first_changed * output.height / 400 - 1);
      EXPECT_LE(span.end, (last_changed + 1) * output.height / 400 + 2);
    }
  }
}

// A page with doubled and blank lines scrolled up and down by varying steps, every row flagged:
// rows taken from the row above or the last frame's row below still give the whole scale.
TEST(SharpScaler, RepeatedAndScrolledRowsGiveTheWholeScale) {
  std::mt19937 random(5);
  constexpr int kWidth = 64;
  constexpr int kHeight = 40;
  std::vector<std::uint32_t> page(kWidth * 200);
  for (int row = 0; row < 200; ++row) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t pixel = random() & 0xFFFFFF;
      if (row % 7 == 3) pixel = 0;  // blank lines
      if (row % 2 == 1) pixel = page[static_cast<std::size_t>((row - 1) * kWidth + x)];  // doubled
      page[static_cast<std::size_t>(row * kWidth + x)] = pixel;
    }
  }
  SharpScaler scaler(kWidth, kHeight, 90, 70);
  std::vector<std::uint32_t> shown(90 * 70);
  const std::vector<std::uint8_t> changed(kHeight, 1);
  for (const int top : {0, 1, 2, 3, 7, 6, 5, 0, 100, 101, 99}) {
    const std::uint32_t* frame = &page[static_cast<std::size_t>(top * kWidth)];
    scaler.ScaleChangedRows(frame, changed, shown.data(), 90);
    SharpScaler whole(kWidth, kHeight, 90, 70);
    const std::vector<std::uint32_t> expected =
        ScaleAll(whole, std::vector<std::uint32_t>(frame, frame + kWidth * kHeight));
    ASSERT_EQ(shown, expected) << "top " << top;
  }
}

// A window dragged down to a sliver: every size to 1 x 1, where most dots' shares round to
// nothing. Changed rows still give the whole scale, and a frame of one colour stays that colour.
TEST(SharpScaler, AnySizeDownToOnePixelScalesChangedRowsSafely) {
  const Size tiny_outputs[] = {{1, 1}, {1000, 1}, {1, 1000}, {2, 1}, {1, 2}, {3, 2}, {7, 5}};
  const Size sources[] = {{720, 400}, {320, 200}, {1, 1}, {3, 1}};
  std::mt19937 random(3);
  for (const Size source : sources) {
    for (const Size output : tiny_outputs) {
      SCOPED_TRACE(std::to_string(source.width) + "x" + std::to_string(source.height) + " to " +
                   std::to_string(output.width) + "x" + std::to_string(output.height));
      const auto dots = static_cast<std::size_t>(source.width) * source.height;
      const auto pixels = static_cast<std::size_t>(output.width) * output.height;
      std::vector<std::uint32_t> frame(dots, 0x336699);
      SharpScaler incremental(source.width, source.height, output.width, output.height);
      std::vector<std::uint32_t> shown(pixels);
      std::vector<std::uint8_t> changed(static_cast<std::size_t>(source.height), 1);
      incremental.ScaleChangedRows(frame.data(), changed, shown.data(), output.width);
      EXPECT_EQ(shown, std::vector<std::uint32_t>(pixels, 0x336699));
      for (int round = 0; round < 3; ++round) {
        std::fill(changed.begin(), changed.end(), std::uint8_t{0});
        const int row = static_cast<int>(random() % static_cast<unsigned>(source.height));
        changed[static_cast<std::size_t>(row)] = 1;
        for (int x = 0; x < source.width; ++x)
          frame[static_cast<std::size_t>(row) * source.width + x] = random() & 0xFFFFFF;
        incremental.ScaleChangedRows(frame.data(), changed, shown.data(), output.width);
        SharpScaler whole(source.width, source.height, output.width, output.height);
        ASSERT_EQ(shown, ScaleAll(whole, frame)) << "round " << round;
      }
    }
  }
}

}  // namespace
