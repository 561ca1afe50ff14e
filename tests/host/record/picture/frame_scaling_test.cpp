// SPDX-License-Identifier: GPL-2.0-or-later
// The thumbnails' box filter.
#include "host/record/picture/frame_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/host/record/test_frames.h"

namespace record_test {
namespace {

// Checks the box filter's rounding, its handling of partly covered rows and its byte order on two
// generated frames.
TEST(FrameScalingTest, BoxFilterTakesTheMeanOfTheAreaCovered) {
  const pc::Frame checkerboard =
      MakeFrame(480, 360, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0x000000u; });
  std::vector<std::uint8_t> rgb(240 * 180 * 3);
  record::ScaleBox(checkerboard, 240, 180, rgb);
  // Each target pixel covers two white and two black source pixels: 510 / 4 = 127.5, which must
  // round up.
  EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](std::uint8_t v) { return v == 128; }));

  // Here 400 / 180 = 2.22 rows fall on each target row.
  const pc::Frame flat = MakeFrame(720, 400, [](int, int) { return 0x0000AAu; });
  record::ScaleBox(flat, 240, 180, rgb);
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    ASSERT_EQ(rgb[i], 0);
    ASSERT_EQ(rgb[i + 1], 0);
    ASSERT_EQ(rgb[i + 2], 0xAA);
  }
}

}  // namespace
}  // namespace record_test
