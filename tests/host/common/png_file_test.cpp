// SPDX-License-Identifier: GPL-2.0-or-later
// The PNG writers' pixel shape and indexed frames, read back through libpng.
#include "host/common/png_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ReadBack {
  bool ok = false;
  int width = 0;
  int height = 0;
  int colour_type = -1;
  std::optional<image::PixelAspect> aspect;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  std::vector<std::uint8_t> samples;   // rows as stored: indexes, or RGB
};

ReadBack Read(const fs::path& path) {
  ReadBack back;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return back;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return back;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  back.width = static_cast<int>(png_get_image_width(png, info));
  back.height = static_cast<int>(png_get_image_height(png, info));
  back.colour_type = png_get_color_type(png, info);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_UNKNOWN)
    back.aspect = image::PixelAspect{x, y};
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count)) {
    for (int i = 0; i < count; ++i)
      back.palette.push_back(std::uint32_t{colours[i].red} << 16 |
                             std::uint32_t{colours[i].green} << 8 | colours[i].blue);
  }
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  back.samples.resize(row_bytes * back.height);
  std::vector<png_bytep> rows(back.height);
  for (int row = 0; row < back.height; ++row) rows[row] = back.samples.data() + row * row_bytes;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  back.ok = true;
  return back;
}

class PngFileTest : public ::testing::Test {
 protected:
  PngFileTest() {
    std::string name = (fs::temp_directory_path() / "vornask-png-XXXXXX").string();
    if (mkdtemp(name.data())) folder_ = name;
  }
  ~PngFileTest() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST(FourByThreeAspect, GivesEachModesDotShape) {
  struct Case {
    int width, height;
    image::PixelAspect aspect;
  };
  for (const Case& c : {Case{720, 400, {27, 20}}, Case{640, 480, {1, 1}}, Case{512, 512, {3, 4}},
                        Case{640, 350, {48, 35}}, Case{320, 200, {6, 5}}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const image::PixelAspect aspect = image::FourByThreeAspect(c.width, c.height);
    EXPECT_EQ(aspect, c.aspect);
    // Shown with that shape, the picture is 4:3.
    EXPECT_DOUBLE_EQ(
        c.width * static_cast<double>(aspect.y_per_unit) / aspect.x_per_unit / c.height, 4.0 / 3);
  }
}

TEST_F(PngFileTest, FramePngKeepsItsPixelsAndShape) {
  const std::vector<std::uint32_t> pixels = {0x102030, 0xFFFFFF, 0x000000,
                                             0xA0B0C0, 0x0000AA, 0x55FF55};
  const fs::path path = folder_ / "frame.png";
  ASSERT_TRUE(image::WriteFramePng(path, 3, 2, pixels, image::PixelAspect{27, 20}));
  const ReadBack back = Read(path);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.colour_type, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(back.aspect, (image::PixelAspect{27, 20}));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint8_t* rgb = back.samples.data() + 3 * i;
    EXPECT_EQ(std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2], pixels[i]) << i;
  }
}

TEST_F(PngFileTest, IndexedFrameTakesThePalettesLowestIndexAndFreeEntriesForOtherColours) {
  std::array<std::uint32_t, 256> palette{};  // all black but for a few
  palette[1] = 0x0000AA;
  palette[3] = 0xFF0000;
  palette[7] = 0xFF0000;  // the same red again: the lower index is its own
  palette[9] = 0xAAAAAA;
  // Black (0), blue (1), red (3), and two colours the palette lacks.
  const std::vector<std::uint32_t> pixels = {0x000000, 0x0000AA, 0xFF0000, 0xFF0000,
                                             0x123456, 0x654321, 0x123456, 0x000000};
  const fs::path path = folder_ / "indexed.png";
  ASSERT_TRUE(image::WriteIndexedFramePng(path, 4, 2, pixels, palette, image::PixelAspect{3, 4}));
  const ReadBack back = Read(path);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(back.aspect, (image::PixelAspect{3, 4}));
  ASSERT_EQ(back.palette.size(), 256u);
  // The lacking colours take the first entries no pixel uses (2 and 4); the rest stay.
  EXPECT_EQ(back.samples, (std::vector<std::uint8_t>{0, 1, 3, 3, 2, 4, 2, 0}));
  EXPECT_EQ(back.palette[2], 0x123456u);
  EXPECT_EQ(back.palette[4], 0x654321u);
  EXPECT_EQ(back.palette[7], 0xFF0000u);
  EXPECT_EQ(back.palette[9], 0xAAAAAAu);
}

TEST_F(PngFileTest, IndexedFrameOfMoreThan256ColoursIsRefusedAndWritesNothing) {
  std::array<std::uint32_t, 256> palette{};
  std::vector<std::uint32_t> pixels(257);
  for (std::uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = i << 8;
  const fs::path path = folder_ / "many.png";
  std::string error;
  EXPECT_FALSE(image::WriteIndexedFramePng(path, 257, 1, pixels, palette, std::nullopt, &error));
  EXPECT_NE(error.find("more than 256 colours"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(path));
  // 256 colours fit, each its own entry.
  pixels.pop_back();
  EXPECT_TRUE(image::WriteIndexedFramePng(path, 256, 1, pixels, palette, std::nullopt, &error))
      << error;
  const ReadBack back = Read(path);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    EXPECT_EQ(back.palette[back.samples[i]], pixels[i]);
}

}  // namespace
