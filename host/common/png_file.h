// Writes RGB and indexed images as PNG files through libpng; shared by the hosts and the data
// tools.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace image {

// Writes width x height pixels of 3 bytes each (red, green, blue), rows top to bottom.
// Returns false and sets `error` when the file cannot be written.
bool WriteRgbPng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb,
                 std::string* error = nullptr);

// Writes width x height pixels of 4 bytes each (red, green, blue, alpha), rows top to bottom.
bool WriteRgbaPng(const std::string& path, int width, int height,
                  std::span<const std::uint8_t> rgba, std::string* error = nullptr);

// Writes width x height one-byte palette indexes with a 256-entry RGB palette.
bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const std::uint8_t> indexes,
                     const std::array<std::array<std::uint8_t, 3>, 256>& palette,
                     std::string* error = nullptr);

}  // namespace image
