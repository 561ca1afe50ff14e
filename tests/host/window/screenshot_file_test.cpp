// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshot names: the frame's moment and the kind, and never a file that is already there; and
// the indexed file: its palette holds the display's colours and its pHYs shows it at 4:3.
#include "host/window/screenshot_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <optional>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own, so that which names are taken depends only on what
// the test itself creates.
class ScreenshotFileTest : public ::testing::Test {
 protected:
  ScreenshotFileTest() {
    // mkdtemp writes the name it chose over the six X's, so it needs a string it may change, with
    // the X's at the end.
    std::string pattern = (fs::temp_directory_path() / "vornask-shots-XXXXXX").string();
    directory_ = mkdtemp(pattern.data());
  }
  ~ScreenshotFileTest() override { fs::remove_all(directory_); }

  // A file that cannot be opened reads as empty, which the size check in the naming test catches.
  std::string Contents(const std::string& name) {
    std::ifstream in(directory_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Create(const std::string& name, const std::string& contents) {
    std::ofstream(directory_ / name, std::ios::binary) << contents;
  }

  static pc::Frame MakeFrame(int width, int height, std::vector<std::uint32_t> pixels,
                             const std::array<std::uint32_t, 256>& palette) {
    pc::Frame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels = std::move(pixels);
    frame.palette = palette;
    return frame;
  }

  fs::path directory_;
  // Six pixels, each with its colour in the palette, so the frame can be saved as either kind. The
  // palette entries not listed are zero, black again like entry 4.
  const pc::Frame frame_ =
      MakeFrame(3, 2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0x00000000, 0x00808080},
                {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0x00000000, 0x00808080});
};

TEST(ScreenshotName, SecondsToTheMillisecondWithoutTrailingZeros) {
  // Part of a millisecond is cut off, not rounded: one picosecond short of 8 ms is still "0.007".
  // The last case is 9 x 10^18 picoseconds, just below the 9.22 x 10^18 that a signed 64-bit count
  // can hold.
  const struct {
    pc::Picoseconds time_ps;
    const char* label;
  } cases[] = {{0, "0"},
               {pc::Milliseconds(12'345), "12.345"},
               {pc::Milliseconds(12'500), "12.5"},
               {pc::Milliseconds(40'000), "40"},
               {pc::Milliseconds(7) + pc::kPicosecondsPerMillisecond - 1, "0.007"},
               {pc::Milliseconds(9'000'000'000), "9000000"}};
  for (const auto& c : cases) EXPECT_EQ(window::SecondsLabel(c.time_ps), c.label) << c.label;
  // A frame is named by the first whole millisecond after it ended, even when it ended on one.
  pc::Frame frame;
  // The start, just after it and the last picosecond of one millisecond all give its end. Plain
  // rounding up would leave the first at 1,499 ms.
  for (const auto& [ended, moment] : {std::pair{pc::Milliseconds(1'499), pc::Milliseconds(1'500)},
                                      {pc::Milliseconds(1'499) + 1, pc::Milliseconds(1'500)},
                                      {pc::Milliseconds(1'500) - 1, pc::Milliseconds(1'500)}}) {
    frame.time_ps = ended;
    EXPECT_EQ(window::FrameMoment(frame), moment) << ended;
  }
}

// Named by the moment and the kind, as the recorder names its shots; a name taken (by another
// screenshot of a paused moment, or by someone else's file or folder) is skipped, never replaced.
TEST_F(ScreenshotFileTest, NamedByTheMomentAndSkipsEveryTakenName) {
  Create("vornask-1.5-960x720.png", "someone else's");
  // A folder takes a name just as a file does. With the plain name and -2 both gone, the first
  // free one is -3.
  fs::create_directory(directory_ / "vornask-1.5-960x720-2.png");
  window::ScreenshotFiles shots(directory_);
  std::string error;
  pc::Frame frame = frame_;
  // Ends 7 picoseconds into a millisecond, so the moment is 1,500 ms and the label "1.5".
  frame.time_ps = pc::Milliseconds(1'499) + 7;
  const auto save = [&](window::ScreenshotKind kind) {
    // A failed save gives its reason in brackets in place of a name, so the comparison that fails
    // shows why.
    return shots.Save(frame, kind, &error).value_or("(" + error + ")");
  };
  // Saving the same frame twice must give two files. Each kind counts by itself: the indexed names
  // start without a number although three of the other kind are there.
  EXPECT_EQ(save(window::ScreenshotKind::kShown), "vornask-1.5-960x720-3.png");
  EXPECT_EQ(save(window::ScreenshotKind::kShown), "vornask-1.5-960x720-4.png");
  EXPECT_EQ(save(window::ScreenshotKind::kIndexed), "vornask-1.5-indexed.png");
  EXPECT_EQ(save(window::ScreenshotKind::kIndexed), "vornask-1.5-indexed-2.png");
  EXPECT_EQ(Contents("vornask-1.5-960x720.png"), "someone else's");
  for (const char* name : {"vornask-1.5-960x720-3.png", "vornask-1.5-indexed.png"}) {
    const std::string png = Contents(name);
    // Guards the substr below, which throws when it starts past the end. A PNG opens with an
    // eight-byte signature whose second to fourth bytes are the letters "PNG".
    ASSERT_GT(png.size(), 8u) << name;
    EXPECT_EQ(png.substr(1, 3), "PNG") << name;
  }
}

TEST_F(ScreenshotFileTest, FailsWithAReasonAndLeavesNothing) {
  for (const auto kind : {window::ScreenshotKind::kShown, window::ScreenshotKind::kIndexed}) {
    std::string error;
    window::ScreenshotFiles no_picture(directory_);
    EXPECT_FALSE(no_picture.Save(pc::Frame{}, kind, &error));
    EXPECT_FALSE(error.empty());

    // The folder is not there and must not be made: the save has to fail with a reason that names
    // it, and the check for an empty folder below would find it if it had been created.
    window::ScreenshotFiles nowhere(directory_ / "missing");
    // Still holds the reason of the failure before, which could hide a save that sets none.
    error.clear();
    EXPECT_FALSE(nowhere.Save(frame_, kind, &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(directory_));
  }
}

// The -1 defaults are not values that libpng gives, so a field that was never read cannot pass for
// a real one; PNG_RESOLUTION_UNKNOWN, for one, is 0.
struct ReadBack {
  int width = 0;
  int height = 0;
  int color_type = -1;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  std::vector<std::uint8_t> indexes;
  bool has_phys = false;
  png_uint_32 x_per_unit = 0;
  png_uint_32 y_per_unit = 0;
  int unit = -1;
};

// The PNG's chunks as written, without libpng's conversions.
std::optional<ReadBack> ReadIndexedPng(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ReadBack back;
  // libpng reports an error by jumping back here, so this must come before the first call that
  // reads the file. A damaged file then gives nothing instead of ending the test program.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return std::nullopt;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  back.width = static_cast<int>(png_get_image_width(png, info));
  back.height = static_cast<int>(png_get_image_height(png, info));
  back.color_type = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  // The palette belongs to `info`, so its colours are copied out before that is destroyed.
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i)
      back.palette.push_back(std::uint32_t{colours[i].red} << 16 |
                             std::uint32_t{colours[i].green} << 8 | colours[i].blue);
  }
  back.has_phys = png_get_pHYs(png, info, &back.x_per_unit, &back.y_per_unit, &back.unit) != 0;
  // Only eight-bit indexes are read, one byte a pixel, which is what the buffer is sized for. For
  // other formats `indexes` stays empty and the caller's size check fails.
  if (back.color_type == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8) {
    back.indexes.resize(static_cast<std::size_t>(back.width) * back.height);
    // libpng wants one pointer for each row; these all point into the one buffer, which must not
    // be resized after they are taken.
    std::vector<png_bytep> rows(back.height);
    for (int y = 0; y < back.height; ++y)
      rows[y] = back.indexes.data() + static_cast<std::size_t>(y) * back.width;
    png_read_image(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return back;
}

// The shape follows from 4:3 divided by width over height: 720 x 400 gives 4/3 / 1.8 = 20/27, so x
// is 27 and y 20; 512 x 512 gives 4/3, so x is 3 and y 4.
struct ShotCase {
  int width;
  int height;
  png_uint_32 x_per_unit;  // a pixel is y / x as wide as high
  png_uint_32 y_per_unit;
};

// A text screen's 720 x 400 dots are narrower than high, the doubled 256 x 256 mode's wider.
TEST_F(ScreenshotFileTest, IndexedAtTheDisplaysColoursWithAFourByThreeShape) {
  std::array<std::uint32_t, 256> palette{};
  // Gives 256 different colours: entry 1 is 0x010203, and only entry 255 passes 24 bits, where the
  // mask makes it 0x0100FD.
  for (int index = 0; index < 256; ++index)
    palette[index] = static_cast<std::uint32_t>(index * 0x010203) & 0xFFFFFF;
  palette[200] = palette[7];  // a colour twice: the pixel takes the lower index
  for (const ShotCase shot : {ShotCase{720, 400, 27, 20}, ShotCase{512, 512, 3, 4}}) {
    SCOPED_TRACE(std::to_string(shot.width) + "x" + std::to_string(shot.height));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(shot.width) * shot.height);
    // 7 shares no factor with 256, so the first 256 pixels use every entry once. Pixel 248 takes
    // entry 200 (1,736 = 6 x 256 + 200), whose colour must come back as index 7.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = palette[(i * 7 + i / 640) % 256];
    window::ScreenshotFiles shots(directory_);
    std::string error;
    const auto name = shots.Save(MakeFrame(shot.width, shot.height, pixels, palette),
                                 window::ScreenshotKind::kIndexed, &error);
    ASSERT_TRUE(name) << error;

    // Opens the name that Save returned, as both rounds write to the same folder and cannot share
    // one.
    const auto back = ReadIndexedPng(directory_ / *name);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, shot.width);
    EXPECT_EQ(back->height, shot.height);
    ASSERT_EQ(back->color_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_TRUE(back->has_phys);
    // With an unknown unit the two numbers give only the pixel's shape, not a size in dots per
    // metre.
    EXPECT_EQ(back->unit, PNG_RESOLUTION_UNKNOWN);
    EXPECT_EQ(back->x_per_unit, shot.x_per_unit);
    EXPECT_EQ(back->y_per_unit, shot.y_per_unit);
    // Must hold before the loop, which reads both lists by the same position.
    ASSERT_EQ(back->indexes.size(), pixels.size());
    bool all_kept = true;
    for (std::size_t i = 0; i < pixels.size() && all_kept; ++i) {
      const std::uint8_t index = back->indexes[i];
      // The index must give the pixel's colour in the file's palette and also in the display's, so
      // a file with its colours in another order fails even if it looks the same.
      all_kept = index < back->palette.size() && back->palette[index] == pixels[i] &&
                 palette[index] == pixels[i] && index != 200;
    }
    EXPECT_TRUE(all_kept) << "a pixel is not its colour's first index in the display's palette";
  }
}

}  // namespace
