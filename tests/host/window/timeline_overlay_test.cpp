// SPDX-License-Identifier: GPL-2.0-or-later
// The timeline over the picture: drawn inside the picture at every size down to 1 x 1 (a guard
// around it stays untouched), only in its band, and naming the part the run stands in.
#include "host/window/timeline_overlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using host::RunPart;

const window::TimelineView kView = {pc::Milliseconds(12'000),
                                    pc::Milliseconds(40'000),
                                    {{RunPart::kCredit, 0},
                                     {RunPart::kIntro, pc::Milliseconds(3'000)},
                                     {RunPart::kNfo, pc::Milliseconds(10'000)}}};

TEST(TimelineOverlay, DrawnInsideItsBandAtEverySize) {
  constexpr std::uint32_t kGuard = 0x123456;
  constexpr std::uint32_t kPicture = 0xC0C0C0;
  for (const auto& [width, height] :
       {std::pair{1, 1}, {3, 2}, {1000, 1}, {1, 1000}, {960, 720}, {333, 250}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const int stride = width + 2;  // a guard column on the right, and a guard row below
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride) * (height + 1), kGuard);
    for (int y = 0; y < height; ++y)
      std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * stride, width, kPicture);
    const host::RowSpan band = window::DrawTimeline(kView, pixels.data(), stride, width, height);
    ASSERT_FALSE(band.empty());
    EXPECT_EQ(band.end, height);
    for (int y = 0; y <= height; ++y) {
      for (int x = 0; x < stride; ++x) {
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * stride + x];
        if (y == height || x >= width) {
          ASSERT_EQ(pixel, kGuard) << "outside the picture at " << x << "," << y;
        } else if (y < band.first) {
          ASSERT_EQ(pixel, kPicture) << "above the band at " << x << "," << y;
        } else {
          ASSERT_NE(pixel, kPicture) << "the band left the picture as it was at " << x << "," << y;
        }
      }
    }
  }
}

TEST(TimelineOverlay, ThePartIsTheLastToStartByNow) {
  const struct {
    double seconds;
    RunPart part;
  } cases[] = {{0, RunPart::kCredit},  {2.999, RunPart::kCredit}, {3, RunPart::kIntro},
               {9.5, RunPart::kIntro}, {10, RunPart::kNfo},       {39, RunPart::kNfo}};
  for (const auto& c : cases) {
    window::TimelineView view = kView;
    view.now_ps = static_cast<pc::Picoseconds>(c.seconds * 1e12);
    EXPECT_EQ(window::PartAt(view), c.part) << c.seconds;
  }
}

}  // namespace
