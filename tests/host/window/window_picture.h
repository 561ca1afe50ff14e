// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures for the window tests: screenshots of an X window and PNGs read through ImageMagick,
// and the PC's frame read back out of the window by sampling the middle of each dot's place in
// the 4:3 picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
};

// A binary PPM (P6, 8 bits) file.
std::optional<RgbImage> ReadPpm(const std::filesystem::path& path);
// Any picture file ImageMagick reads; `scratch` is a path the conversion may use.
std::optional<RgbImage> ReadPicture(const std::filesystem::path& path,
                                    const std::filesystem::path& scratch);
// The contents of X window `window_id` on the current DISPLAY.
std::optional<RgbImage> CaptureWindow(const std::string& window_id,
                                      const std::filesystem::path& scratch);

// The frame of frame_width x frame_height dots shown in `window`, as the window host places it.
RgbImage FrameInWindow(const RgbImage& window, int frame_width, int frame_height);
// The share of pixels in which two pictures of one size differ (1 when the sizes differ).
double DifferingShare(const RgbImage& a, const RgbImage& b);

}  // namespace testing_support
