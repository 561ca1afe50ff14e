// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshot names: the next free number, and never a file that is already there; and the file:
// an indexed PNG whose palette holds the display's colours and whose pHYs shows it at 4:3.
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

class ScreenshotFileTest : public ::testing::Test {
 protected:
  ScreenshotFileTest() {
    std::string pattern = (fs::temp_directory_path() / "vornask-shots-XXXXXX").string();
    directory_ = mkdtemp(pattern.data());
  }
  ~ScreenshotFileTest() override { fs::remove_all(directory_); }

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
  const pc::Frame frame_ =
      MakeFrame(3, 2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0x00000000, 0x00808080},
                {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0x00000000, 0x00808080});
};

TEST_F(ScreenshotFileTest, NumbersFromOneAndSkipsEveryTakenName) {
  Create("vornask-0002.png", "someone else's");
  fs::create_directory(directory_ / "vornask-0003.png");
  window::ScreenshotFiles shots(directory_);
  std::string error;
  EXPECT_EQ(shots.Save(frame_, &error), "vornask-0001.png") << error;
  EXPECT_EQ(shots.Save(frame_, &error), "vornask-0004.png") << error;
  // A name taken since the last look is skipped too.
  Create("vornask-0005.png", "made meanwhile");
  EXPECT_EQ(shots.Save(frame_, &error), "vornask-0006.png") << error;

  EXPECT_EQ(Contents("vornask-0002.png"), "someone else's");
  EXPECT_EQ(Contents("vornask-0005.png"), "made meanwhile");
  const std::string png = Contents("vornask-0001.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(ScreenshotFileTest, FailsWithAReasonAndLeavesNothing) {
  std::string error;
  window::ScreenshotFiles no_picture(directory_);
  EXPECT_FALSE(no_picture.Save(pc::Frame{}, &error));
  EXPECT_FALSE(error.empty());

  window::ScreenshotFiles nowhere(directory_ / "missing");
  error.clear();
  EXPECT_FALSE(nowhere.Save(frame_, &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_empty(directory_));
}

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
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i)
      back.palette.push_back(std::uint32_t{colours[i].red} << 16 |
                             std::uint32_t{colours[i].green} << 8 | colours[i].blue);
  }
  back.has_phys = png_get_pHYs(png, info, &back.x_per_unit, &back.y_per_unit, &back.unit) != 0;
  if (back.color_type == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8) {
    back.indexes.resize(static_cast<std::size_t>(back.width) * back.height);
    std::vector<png_bytep> rows(back.height);
    for (int y = 0; y < back.height; ++y)
      rows[y] = back.indexes.data() + static_cast<std::size_t>(y) * back.width;
    png_read_image(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return back;
}

struct ShotCase {
  int width;
  int height;
  png_uint_32 x_per_unit;  // a pixel is y / x as wide as high
  png_uint_32 y_per_unit;
};

// A text screen's 720 x 400 dots are narrower than high, the doubled 256 x 256 mode's wider.
TEST_F(ScreenshotFileTest, IndexedAtTheDisplaysColoursWithAFourByThreeShape) {
  std::array<std::uint32_t, 256> palette{};
  for (int index = 0; index < 256; ++index)
    palette[index] = static_cast<std::uint32_t>(index * 0x010203) & 0xFFFFFF;
  palette[200] = palette[7];  // a colour twice: the pixel takes the lower index
  for (const ShotCase shot : {ShotCase{720, 400, 27, 20}, ShotCase{512, 512, 3, 4}}) {
    SCOPED_TRACE(std::to_string(shot.width) + "x" + std::to_string(shot.height));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(shot.width) * shot.height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = palette[(i * 7 + i / 640) % 256];
    window::ScreenshotFiles shots(directory_);
    std::string error;
    const auto name = shots.Save(MakeFrame(shot.width, shot.height, pixels, palette), &error);
    ASSERT_TRUE(name) << error;

    const auto back = ReadIndexedPng(directory_ / *name);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, shot.width);
    EXPECT_EQ(back->height, shot.height);
    ASSERT_EQ(back->color_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_TRUE(back->has_phys);
    EXPECT_EQ(back->unit, PNG_RESOLUTION_UNKNOWN);
    EXPECT_EQ(back->x_per_unit, shot.x_per_unit);
    EXPECT_EQ(back->y_per_unit, shot.y_per_unit);
    ASSERT_EQ(back->indexes.size(), pixels.size());
    bool all_kept = true;
    for (std::size_t i = 0; i < pixels.size() && all_kept; ++i) {
      const std::uint8_t index = back->indexes[i];
      all_kept = index < back->palette.size() && back->palette[index] == pixels[i] &&
                 palette[index] == pixels[i] && index != 200;
    }
    EXPECT_TRUE(all_kept) << "a pixel is not its colour's first index in the display's palette";
  }
}

}  // namespace
