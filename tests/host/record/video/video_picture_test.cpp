// SPDX-License-Identifier: GPL-2.0-or-later
// The video's picture: sharp scaling, changed rows, colour conversion.
#include "host/record/video/video_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/host/record/test_frames.h"

namespace record_test {
namespace {

// Checks the recorder's scaled picture byte for byte against references made another way: fixed
// colour levels, the sharp scaler called directly, and a new picture that is shown only the last
// frame. MarkChangedRows supplies the row flags that let a picture redo part of itself, so a
// series of Show calls behaves as in a run. Both raw formats, planar I420 and four-byte BGR0, are
// covered at this one 4:3 size.
constexpr int kWidth = 960;
constexpr int kHeight = 720;

// The rows of `frame` that differ from `before`'s, as the machine marks them (all after a change
// of size).
void MarkChangedRows(pc::Frame& frame, const pc::Frame& before) {
  // Every row starts as changed and stays so after a change of size, where rows cannot be compared
  // one to one.
  frame.rows_changed.assign(static_cast<std::size_t>(frame.height), 1);
  if (before.width != frame.width || before.height != frame.height) return;
  // The widths are equal by now, so row y begins at the same offset in both frames. When only the
  // last dot of a 512 x 512 frame differs, row 511 alone is marked.
  for (int y = 0; y < frame.height; ++y) {
    const auto row = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
    frame.rows_changed[y] =
        !std::equal(row, row + frame.width, before.pixels.begin() + (row - frame.pixels.begin()));
  }
}

TEST(VideoPictureTest, ConvertsToBt709LimitedRange) {
  // Limited range puts black at 16 and white at 235: grey 0x80 gives 16 + 219 x 128 / 255 = 125.9,
  // rounded to 126. Greys have both chroma levels at 128.
  const std::pair<std::uint32_t, record::YuvLevels> cases[] = {
      {0x000000, {16, 128, 128}}, {0xFFFFFF, {235, 128, 128}}, {0x808080, {126, 128, 128}},
      {0xFF0000, {63, 102, 240}}, {0x00FF00, {173, 42, 26}},   {0x0000FF, {32, 240, 118}},
  };
  for (const auto& [rgb, levels] : cases) {
    const record::YuvLevels got = record::ToYuv(rgb);
    EXPECT_EQ(got.y, levels.y) << std::hex << rgb;
    EXPECT_EQ(got.cb, levels.cb) << std::hex << rgb;
    EXPECT_EQ(got.cr, levels.cr) << std::hex << rgb;
  }
}

TEST(VideoPictureTest, LosslessPictureIsTheSharpScalersOutput) {
  // Cells of 9 x 16 dots, 80 by 25 of them, with every third one along a row or column in the
  // lighter colour, so there are hard edges both ways.
  const pc::Frame text = MakeFrame(
      720, 400, [](int x, int y) { return (x / 9 + y / 16) % 3 ? 0x0000AAu : 0xAAAAAAu; });
  record::VideoPicture picture(kWidth, kHeight, record::RawPictureFormat::kBgr0);
  picture.Show(text);
  std::vector<std::uint32_t> scaled(static_cast<std::size_t>(kWidth) * kHeight);
  host::SharpScaler(720, 400, kWidth, kHeight).Scale(text.pixels.data(), scaled.data(), kWidth);
  const auto bytes = picture.bytes();
  ASSERT_EQ(bytes.size(), scaled.size() * 4);
  for (std::size_t i = 0; i < scaled.size(); ++i) {
    // Blue, green, red, 0: the words in memory order.
    ASSERT_EQ(bytes[4 * i], scaled[i] & 0xFF) << i;
    ASSERT_EQ(bytes[4 * i + 1], scaled[i] >> 8 & 0xFF) << i;
    ASSERT_EQ(bytes[4 * i + 2], scaled[i] >> 16 & 0xFF) << i;
    ASSERT_EQ(bytes[4 * i + 3], 0) << i;
  }
}

TEST(VideoPictureTest, ChromaOfAFlatColourIsThatColours) {
  const pc::Frame frame = MakeFrame(720, 400, [](int, int) { return 0x0000AAu; });
  record::VideoPicture picture(kWidth, kHeight, record::RawPictureFormat::kI420);
  // MakeFrame sets no row flags, so a first Show has to draw the whole picture without them.
  picture.Show(frame);
  const record::YuvLevels levels = record::ToYuv(0x0000AA);
  const auto planes = picture.bytes();
  // The luma plane takes 960 x 720 = 691200 bytes. Cb and Cr, at half the width and height, take a
  // quarter of that each, so Cb ends at 5/4 of the luma size and Cr fills the rest.
  const std::size_t luma_size = static_cast<std::size_t>(kWidth) * kHeight;
  EXPECT_TRUE(std::all_of(planes.begin(), planes.begin() + luma_size,
                          [&](std::uint8_t v) { return v == levels.y; }));
  EXPECT_TRUE(std::all_of(planes.begin() + luma_size, planes.begin() + luma_size * 5 / 4,
                          [&](std::uint8_t v) { return v == levels.cb; }));
  EXPECT_TRUE(std::all_of(planes.begin() + luma_size * 5 / 4, planes.end(),
                          [&](std::uint8_t v) { return v == levels.cr; }));
}

TEST(VideoPictureTest, FrameAfterFrameGivesWhatAFreshPictureGives) {
  // The picture redoes only the rows that changed; any sequence must end as a fresh start would.
  const auto plasma = [](int shift) {
    return [shift](int x, int y) {
      return static_cast<std::uint32_t>(((x + shift) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 | 0x40);
    };
  };
  const pc::Frame first = MakeFrame(512, 512, plasma(0));
  pc::Frame band_moved = first;
  const pc::Frame moved = MakeFrame(512, 512, plasma(7));
  // Replaces rows 200 to 299 only, so rows that must be redone border on rows that must be kept,
  // above and below.
  std::copy_n(moved.pixels.begin() + 200 * 512, 100 * 512, band_moved.pixels.begin() + 200 * 512);
  pc::Frame last_row_changed = first;
  last_row_changed.pixels.back() = 0xFFFFFF;
  const pc::Frame text = MakeFrame(
      720, 400, [](int x, int y) { return (x / 9 + y / 16) % 3 ? 0x0000AAu : 0xAAAAAAu; });
  const pc::Frame nothing;
  // The pairs cover a changed band, a changed last row, no change at all, and a new size in both
  // directions. An empty frame between two equal ones checks that the picture comes back after it.
  const std::vector<std::vector<const pc::Frame*>> sequences = {
      {&first, &band_moved}, {&first, &last_row_changed}, {&first, &first}, {&first, &text},
      {&text, &first},       {&first, &nothing, &first},  {&nothing},
  };
  for (const auto format : {record::RawPictureFormat::kI420, record::RawPictureFormat::kBgr0}) {
    for (std::size_t s = 0; s < sequences.size(); ++s) {
      record::VideoPicture picture(kWidth, kHeight, format);
      pc::Frame before;
      for (const pc::Frame* frame : sequences[s]) {
        // The flags go on a copy, since the same frame can appear again in a sequence after a
        // different one.
        pc::Frame marked = *frame;
        MarkChangedRows(marked, before);
        picture.Show(marked);
        before = *frame;
      }
      record::VideoPicture fresh(kWidth, kHeight, format);
      fresh.Show(*sequences[s].back());
      const auto got = picture.bytes();
      const auto want = fresh.bytes();
      EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin(), want.end())) << "sequence " << s;
    }
  }
  record::VideoPicture blank(kWidth, kHeight, record::RawPictureFormat::kI420);
  blank.Show(nothing);
  // 16 is the luma of black in limited range; a plane left at zero would fail here.
  EXPECT_EQ(blank.bytes()[0], 16) << "no pixels: black";
}

}  // namespace
}  // namespace record_test
