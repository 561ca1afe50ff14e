// SPDX-License-Identifier: GPL-2.0-or-later
// The contact sheet of synthetic runs: its grid, the frame each thumbnail shows, its labels.
#include "host/record/contact_sheet/contact_sheet.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/host/record/png_reader.h"
#include "tests/host/record/synthetic_run.h"
#include "tests/host/record/test_scratch.h"

namespace record_test {
namespace {

// Records synthetic runs whose frames carry their own number as a row of blocks, then reads the
// sheet's PNG back and decodes each thumbnail, so a wrong frame shows up as a wrong number. The
// expected frames and grid come from the frame end times and machine time that the run reports,
// not from the script. In the picture a label is recognised by its colour alone; its wording is
// tested on Label directly.
constexpr std::uint32_t kLabelColour = 0xE0E0E0;

TEST(ContactSheetTest, ShowsTheFrameOnDisplayAtEachMomentUpToTheEnd) {
  struct Case {
    double every_seconds;
    double length_seconds;
  };
  // Moments on and off frame boundaries, a run ending on a moment, and moments closer together
  // than the intro's frames.
  for (const Case& c : {Case{2, 12}, Case{1.5, 3}, Case{0.01, 0.2}}) {
    SCOPED_TRACE("every " + std::to_string(c.every_seconds) + " s");
    TestScratch scratch;
    SyntheticScript script;
    // 600 ms for each second of the run puts the change to text mode at 60% of it: at 7.2 s of 12
    // s, with moments on both sides.
    script.text_mode_from_ps = pc::Milliseconds(static_cast<std::int64_t>(c.length_seconds * 600));
    script.length_ps = pc::Milliseconds(static_cast<std::int64_t>(c.length_seconds * 1000));
    record::RecordingOptions options;
    options.sheet.path = scratch / "sheet.png";
    options.sheet.every_ps = pc::Milliseconds(static_cast<std::int64_t>(c.every_seconds * 1000));
    const SyntheticOutcome outcome = RecordSyntheticRun(script, options);
    for (const std::string& error : outcome.result.errors) ADD_FAILURE() << error;

    const std::optional<RgbImage> sheet = ReadRgbPng(scratch / "sheet.png");
    ASSERT_TRUE(sheet);
    // The moment at 0 counts too, hence the + 1: a run of exactly 12 s with a thumbnail every 2 s
    // has 6 + 1 = 7.
    const auto count =
        static_cast<int>(outcome.result.machine_time_ps / options.sheet.every_ps) + 1;
    const int columns = std::min(count, record::kSheetColumns);
    // Rounds up, so a last row that is only partly filled still has its full height in the sheet.
    const int rows = (count + columns - 1) / columns;
    ASSERT_EQ(sheet->width, record::kSheetGap + columns * record::kSheetCellWidth);
    ASSERT_EQ(sheet->height, record::kSheetGap + rows * record::kSheetCellHeight);

    for (int i = 0; i < count; ++i) {
      const int left = record::kSheetGap + (i % columns) * record::kSheetCellWidth;
      const int top = record::kSheetGap + (i / columns) * record::kSheetCellHeight;
      // A negative number means that no frame is on display yet; that cell is then checked to be
      // black at one point.
      const std::int64_t shown = FrameOnDisplay(outcome.frame_end_ps, i * options.sheet.every_ps);
      if (shown < 0) {
        EXPECT_EQ(sheet->Pixel(left + 120, top + 90), 0u) << "nothing on display at 0";
      } else {
        const int block_width = record::kThumbnailWidth / kNumberBlocks;
        // Samples the middle of each block, clear of its neighbours, and keeps one colour byte.
        // The number drawn wraps at kNumberModulus, so the expected one is reduced the same way.
        EXPECT_EQ(DecodeNumber([&](int block) {
                    return static_cast<int>(
                        sheet->Pixel(left + block_width * block + block_width / 2, top + 9) >> 16);
                  }),
                  static_cast<std::uint32_t>(shown) % kNumberModulus)
            << "thumbnail " << i;
      }
      int label_pixels = 0;
      for (int y = top + record::kThumbnailHeight; y < top + record::kSheetCellHeight; ++y) {
        for (int x = left; x < left + record::kThumbnailWidth; ++x)
          label_pixels += sheet->Pixel(x, y) == kLabelColour;
      }
      EXPECT_GT(label_pixels, 0) << "thumbnail " << i << " has no label";
    }
  }
}

TEST(ContactSheetTest, LabelsGiveSecondsWithoutTrailingZeros) {
  const std::pair<pc::Picoseconds, const char*> cases[] = {
      {0, "0s"},
      {2 * pc::kPicosecondsPerSecond, "2s"},
      {pc::Milliseconds(2'500), "2.5s"},
      {pc::Milliseconds(125), "0.125s"},
      {pc::Milliseconds(12'340), "12.34s"},
      {100 * pc::kPicosecondsPerSecond, "100s"},
      {pc::Microseconds(1'999'600), "2s"},  // to the nearest millisecond
  };
  // 1,999,600 us is 1,999.6 ms, so rounding has to carry into the seconds and give 2s.
  for (const auto& [time_ps, label] : cases) EXPECT_EQ(record::ContactSheet::Label(time_ps), label);
}

}  // namespace
}  // namespace record_test
