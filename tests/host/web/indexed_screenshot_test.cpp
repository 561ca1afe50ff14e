// SPDX-License-Identifier: GPL-2.0-or-later
// The page's screenshot: an indexed PNG at the frame's own size that reads back as the frame.
#include "host/web/indexed_screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/host/record/png_reader.h"
#include "tests/host/record/test_scratch.h"

namespace {

// One private folder for this executable's files, removed when it ends.
std::filesystem::path ScratchFile(const std::string& name) {
  static const record_test::TestScratch scratch;
  return scratch / name;
}

TEST(IndexedScreenshot, ReadsBackAsTheFrame) {
  pc::Frame frame;
  frame.width = 512;
  frame.height = 512;
  frame.pixels.resize(512 * 512);
  // 256 colours, every one a palette entry: the most a VGA frame has.
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const auto colour = static_cast<std::uint32_t>((i * 7 + i / 512) % 256);
    frame.pixels[i] = colour << 16 | (255 - colour) << 8 | (colour * 3 & 0xFF);
  }
  const std::filesystem::path path = ScratchFile("shot.png");
  std::string error;
  ASSERT_TRUE(web::WriteIndexedScreenshot(frame, path.string(), &error)) << error;
  const auto image = record_test::ReadRgbPng(path);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 512);
  ASSERT_EQ(image->height, 512);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x)
      ASSERT_EQ(image->Pixel(x, y), frame.pixels[y * 512 + x]) << x << ", " << y;
  }
  // Palette colour type, 8 bits: byte 25 of the file is the IHDR's colour type.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char header[26] = {};
  ASSERT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
  std::fclose(file);
  EXPECT_EQ(header[24], 8);
  EXPECT_EQ(header[25], 3);
}

TEST(IndexedScreenshot, RefusesWhatIsNoVgaFrame) {
  std::string error;
  EXPECT_FALSE(web::WriteIndexedScreenshot(pc::Frame{}, ScratchFile("none.png").string(), &error));
  EXPECT_EQ(error, "no picture to take a screenshot of");

  pc::Frame many;
  many.width = 257;
  many.height = 1;
  for (std::uint32_t colour = 0; colour < 257; ++colour) many.pixels.push_back(colour);
  const std::filesystem::path path = ScratchFile("many.png");
  std::filesystem::remove(path);
  EXPECT_FALSE(web::WriteIndexedScreenshot(many, path.string(), &error));
  EXPECT_EQ(error, "the frame has more than 256 colours");
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
