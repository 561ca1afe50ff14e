// SPDX-License-Identifier: GPL-2.0-or-later
// Writes RGB and indexed images as PNG files through libpng; shared by the hosts and the data
// tools. A picture may carry its pixels' shape (pHYs), so that a viewer shows a PC's frame at 4:3
// whatever its number of dots.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace image {

// A pHYs chunk without a unit: pixels per unit across and down; a pixel is y / x as wide as high.
struct PixelAspect {
  std::uint32_t x_per_unit = 1;
  std::uint32_t y_per_unit = 1;
  bool operator==(const PixelAspect&) const = default;
};

// The pixel shape that shows width x height pixels as a 4:3 picture (the PC's tube), reduced.
PixelAspect FourByThreeAspect(int width, int height);

// Writes width x height pixels of 3 bytes each (red, green, blue), rows top to bottom.
// Returns false and sets `error` when the file cannot be written.
bool WriteRgbPng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb,
                 std::string* error = nullptr, std::optional<PixelAspect> aspect = std::nullopt);

// Writes width x height pixels of 4 bytes each (red, green, blue, alpha), rows top to bottom.
bool WriteRgbaPng(const std::string& path, int width, int height,
                  std::span<const std::uint8_t> rgba, std::string* error = nullptr);

// Writes width x height one-byte palette indexes with a 256-entry RGB palette.
bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const std::uint8_t> indexes,
                     const std::array<std::array<std::uint8_t, 3>, 256>& palette,
                     std::string* error = nullptr,
                     std::optional<PixelAspect> aspect = std::nullopt);

// A frame of width x height pixels (0x00RRGGBB) as RGB.
bool WriteFramePng(const std::string& path, int width, int height,
                   std::span<const std::uint32_t> pixels, std::optional<PixelAspect> aspect,
                   std::string* error = nullptr);

// A frame as an indexed PNG of `palette` (0x00RRGGBB, a display's 256 colours as the frame
// ended). A pixel keeps the index it was drawn from (`drawn_indexes`, laid out as `pixels`; may
// be empty) wherever the palette still gives that index the pixel's colour; any other takes the
// lowest index holding its colour, or, for a colour the palette no longer holds (it changed
// while the frame was drawn), an entry that no pixel uses, which then holds that colour. So the
// picture's colours are always the frame's. False, with a message, when the entries run out.
bool WriteIndexedFramePng(const std::string& path, int width, int height,
                          std::span<const std::uint32_t> pixels,
                          std::span<const std::uint8_t> drawn_indexes,
                          const std::array<std::uint32_t, 256>& palette,
                          std::optional<PixelAspect> aspect, std::string* error = nullptr);

}  // namespace image
