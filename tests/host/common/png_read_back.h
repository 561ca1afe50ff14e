// SPDX-License-Identifier: GPL-2.0-or-later
// Reads a PNG file back as stored, through libpng, for the tests of what the hosts write: its
// samples (indexes or RGB), palette and pixel shape.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/common/png_file.h"

namespace host_test {

struct ReadBack {
  bool ok = false;
  int width = 0;
  int height = 0;
  int colour_type = -1;
  std::optional<image::PixelAspect> aspect;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  std::vector<std::uint8_t> samples;   // rows as stored: indexes, or RGB
};

ReadBack Read(const std::filesystem::path& path);

}  // namespace host_test
