// SPDX-License-Identifier: GPL-2.0-or-later
// The PNG writers' pixel shape and indexed frames, read back through libpng.
#include "host/common/png_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/host/common/png_read_back.h"

namespace {

namespace fs = std::filesystem;

using host_test::Read;
using host_test::ReadBack;

class PngFileTest : public ::testing::Test {
 protected:
  PngFileTest() {
    // mkdtemp overwrites the six X's in place, hence a writable string and not a literal.
    std::string name = (fs::temp_directory_path() / "vornask-png-XXXXXX").string();
    if (mkdtemp(name.data())) folder_ = name;
  }
  ~PngFileTest() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

// The pair counts dots per unit of length, so a larger x means narrower dots. For 720 x 400, 720 /
// 27 is 26.67 units across and 400 / 20 is 20 down, which is 4:3.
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
  ASSERT_TRUE(
      image::WriteIndexedFramePng(path, 4, 2, pixels, {}, palette, image::PixelAspect{3, 4}));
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

TEST_F(PngFileTest, IndexedFrameKeepsTheDrawnIndexesWherePaletteEntriesRepeat) {
  // Halfway through a fade to black: entries 0-3 black, 4 and 5 one grey, 6 changed while the
  // frame was drawn (its dots show the blue of before).
  std::array<std::uint32_t, 256> palette{};
  palette[4] = palette[5] = 0x202020;
  palette[6] = 0x303030;
  const std::vector<std::uint32_t> pixels = {0x000000, 0x000000, 0x000000, 0x000000,
                                             0x202020, 0x202020, 0x0000AA, 0x303030};
  const std::vector<std::uint8_t> drawn = {3, 0, 2, 1, 5, 4, 6, 6};
  const fs::path path = folder_ / "fade.png";
  ASSERT_TRUE(image::WriteIndexedFramePng(path, 4, 2, pixels, drawn, palette, std::nullopt));
  const ReadBack back = Read(path);
  ASSERT_TRUE(back.ok);
  // Every dot its own index but the one whose entry no longer holds its colour: that one takes
  // the first entry no dot uses (7), which holds the blue it showed.
  EXPECT_EQ(back.samples, (std::vector<std::uint8_t>{3, 0, 2, 1, 5, 4, 7, 6}));
  EXPECT_EQ(back.palette[7], 0x0000AAu);
  EXPECT_EQ(back.palette[6], 0x303030u);
}

TEST_F(PngFileTest, IndexedFrameOfMoreThan256ColoursIsRefusedAndWritesNothing) {
  std::array<std::uint32_t, 256> palette{};
  std::vector<std::uint32_t> pixels(257);
  for (std::uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = i << 8;
  const fs::path path = folder_ / "many.png";
  std::string error;
  EXPECT_FALSE(
      image::WriteIndexedFramePng(path, 257, 1, pixels, {}, palette, std::nullopt, &error));
  EXPECT_NE(error.find("more than 256 colours"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(path));
  // 256 colours fit, each its own entry.
  pixels.pop_back();
  EXPECT_TRUE(image::WriteIndexedFramePng(path, 256, 1, pixels, {}, palette, std::nullopt, &error))
      << error;
  const ReadBack back = Read(path);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    EXPECT_EQ(back.palette[back.samples[i]], pixels[i]);
}

}  // namespace
