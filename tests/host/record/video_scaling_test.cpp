// The video's nearest-neighbour scaler and colour conversion, and the thumbnails' box filter.
#include "host/record/video_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace record_test {
namespace {

// Checks scaling and colour conversion on frames painted from small formulas, so that the expected
// result can be worked out by hand. MakeFrame paints the source, and Luma and Runs read the scaled
// picture, whose planes lie in one array: luma at full size, then Cb and Cr at a quarter of it
// each. A scaler keeps state from one Scale call to the next, so one test feeds it sequences of
// frames and compares the end with a new scaler's.
constexpr int kWidth = 960;
constexpr int kHeight = 720;

// Calls `colour` once for each pixel with its column and row, and stores the 0xRRGGBB it returns
// row by row.
pc::Frame MakeFrame(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  pc::Frame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      frame.pixels[static_cast<std::size_t>(y) * width + x] = colour(x, y);
  }
  return frame;
}

// The luma plane comes first with one byte a pixel and no padding between rows, so this index
// needs no offset. Nothing checks the range of x and y.
std::uint8_t Luma(const record::YuvPicture& picture, int x, int y) {
  return picture.planes[static_cast<std::size_t>(y) * picture.width + x];
}

// The lengths of the runs of equal values along a line of the luma plane.
std::vector<int> Runs(const record::YuvPicture& picture, bool along_row) {
  std::vector<int> runs;
  const int length = along_row ? picture.width : picture.height;
  for (int i = 0; i < length; ++i) {
    const std::uint8_t value = along_row ? Luma(picture, i, 0) : Luma(picture, 0, i);
    const std::uint8_t before =
        i == 0 ? 0 : (along_row ? Luma(picture, i - 1, 0) : Luma(picture, 0, i - 1));
    // The first pixel opens a run whatever its value, so runs.back() has an element to count up.
    // Levels 16 16 235 16 give 2, 1, 1.
    if (i == 0 || value != before) {
      runs.push_back(1);
    } else {
      ++runs.back();
    }
  }
  return runs;
}

TEST(VideoScalingTest, ConvertsToBt709LimitedRange) {
  // Limited range puts black at 16 and white at 16 + 219 = 235, and greys keep both chroma levels
  // at 128. Red's luma is 16 + 0.2126 * 219 = 62.6, rounded to 63.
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

TEST(VideoScalingTest, EverySourcePixelStaysSharpAndEvenlySized) {
  // One-pixel stripes: scaling must neither blend neighbours nor lose or widen a line unevenly.
  for (const auto& [width, height] : {std::pair{720, 400}, {512, 512}, {320, 200}, {640, 480}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    for (const bool columns : {true, false}) {
      const pc::Frame frame = MakeFrame(width, height, [&](int x, int y) {
        // Neighbouring source lines always differ, so each run in the output is one source line. A
        // lost line would join its two neighbours into one run and lower the count.
        return (columns ? x : y) % 2 ? 0xFFFFFFu : 0x000000u;
      });
      record::NearestScaler scaler(kWidth, kHeight);
      scaler.Scale(frame);
      const record::YuvPicture& picture = scaler.picture();
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const std::uint8_t level = Luma(picture, x, y);
          // Black and white become exactly these two levels, so a value between them would mean
          // blended pixels.
          ASSERT_TRUE(level == 16 || level == 235) << x << "," << y;
        }
      }
      const std::vector<int> runs = Runs(picture, columns);
      ASSERT_EQ(runs.size(), static_cast<std::size_t>(columns ? width : height));
      const auto [shortest, longest] = std::minmax_element(runs.begin(), runs.end());
      // 720 columns over 960 make 240 runs of two and 480 of one. 320 columns divide evenly into
      // runs of three.
      EXPECT_LE(*longest - *shortest, 1);
    }
  }
}

TEST(VideoScalingTest, ChromaOfAFlatColourIsThatColours) {
  const pc::Frame frame = MakeFrame(720, 400, [](int, int) { return 0x0000AAu; });
  record::NearestScaler scaler(kWidth, kHeight);
  scaler.Scale(frame);
  const record::YuvLevels levels = record::ToYuv(0x0000AA);
  const auto& planes = scaler.picture().planes;
  const std::size_t luma_size = static_cast<std::size_t>(kWidth) * kHeight;
  // The luma takes 691200 bytes, Cb runs from there to 864000, and Cr fills the rest of the array.
  EXPECT_TRUE(std::all_of(planes.begin(), planes.begin() + luma_size,
                          [&](std::uint8_t v) { return v == levels.y; }));
  EXPECT_TRUE(std::all_of(planes.begin() + luma_size, planes.begin() + luma_size * 5 / 4,
                          [&](std::uint8_t v) { return v == levels.cb; }));
  EXPECT_TRUE(std::all_of(planes.begin() + luma_size * 5 / 4, planes.end(),
                          [&](std::uint8_t v) { return v == levels.cr; }));
}

TEST(VideoScalingTest, FrameAfterFrameGivesWhatAFreshScalerGives) {
  // The scaler redoes only the rows that changed; any sequence must end as a fresh start would.
  const auto plasma = [](int shift) {
    // The shift is captured by value because the returned function outlives this call. It moves
    // only the red ramp, which wraps at 256 columns.
    return [shift](int x, int y) {
      return static_cast<std::uint32_t>(((x + shift) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 | 0x40);
    };
  };
  const pc::Frame first = MakeFrame(512, 512, plasma(0));
  pc::Frame band_moved = first;
  const pc::Frame moved = MakeFrame(512, 512, plasma(7));
  // Only rows 200 to 299 come from the shifted picture, so the change has unchanged rows above and
  // below it.
  std::copy_n(moved.pixels.begin() + 200 * 512, 100 * 512, band_moved.pixels.begin() + 200 * 512);
  pc::Frame last_row_changed = first;
  // A single pixel in the very last row catches row tracking that stops one short.
  last_row_changed.pixels.back() = 0xFFFFFF;
  const pc::Frame text = MakeFrame(
      720, 400, [](int x, int y) { return (x / 9 + y / 16) % 3 ? 0x0000AAu : 0xAAAAAAu; });
  const pc::Frame nothing;
  // The pairs cover a partial change, no change, a new frame shape in both directions, and an
  // empty frame between two equal ones, after which the picture must come back in full.
  const std::vector<std::vector<const pc::Frame*>> sequences = {
      {&first, &band_moved}, {&first, &last_row_changed}, {&first, &first}, {&first, &text},
      {&text, &first},       {&first, &nothing, &first},  {&nothing},
  };
  for (std::size_t s = 0; s < sequences.size(); ++s) {
    record::NearestScaler scaler(kWidth, kHeight);
    for (const pc::Frame* frame : sequences[s]) scaler.Scale(*frame);
    record::NearestScaler fresh(kWidth, kHeight);
    fresh.Scale(*sequences[s].back());
    EXPECT_EQ(scaler.picture().planes, fresh.picture().planes) << "sequence " << s;
  }
  record::NearestScaler blank(kWidth, kHeight);
  blank.Scale(nothing);
  EXPECT_EQ(Luma(blank.picture(), 0, 0), 16) << "no pixels: black";
}

TEST(VideoScalingTest, BoxFilterTakesTheMeanOfTheAreaCovered) {
  const pc::Frame checkerboard =
      MakeFrame(480, 360, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0x000000u; });
  std::vector<std::uint8_t> rgb(240 * 180 * 3);
  record::ScaleBox(checkerboard, 240, 180, rgb);
  // Halving both sides makes each output pixel cover two black and two white ones: 510 / 4 =
  // 127.5, rounded up to 128.
  EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](std::uint8_t v) { return v == 128; }));

  // 400 rows into 180 is 2.22 source rows each, so boxes cut through rows. The partial weights
  // must still add up to one for a flat colour to come out unchanged.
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
