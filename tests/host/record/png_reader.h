// SPDX-License-Identifier: GPL-2.0-or-later
// Reads PNG files back for the tests, as 8-bit RGB, through libpng.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace record_test {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel

  std::uint32_t Pixel(int x, int y) const {
    const std::uint8_t* at = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return std::uint32_t{at[0]} << 16 | std::uint32_t{at[1]} << 8 | at[2];
  }
};

std::optional<RgbImage> ReadRgbPng(const std::filesystem::path& path);

}  // namespace record_test
