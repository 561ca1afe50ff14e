// SPDX-License-Identifier: GPL-2.0-or-later
// Colours are numbered in the order they first appear, row by row.
#include "host/web/indexed_screenshot.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/common/png_file.h"

namespace web {

bool WriteIndexedScreenshot(const pc::Frame& frame, const std::string& path, std::string* error) {
  // The max keeps a negative height from turning into a huge count; a negative width is refused by
  // the next test before count is used.
  const std::size_t count = static_cast<std::size_t>(frame.width) * std::max(frame.height, 0);
  if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() < count) {
    *error = "no picture to take a screenshot of";
    return false;
  }
  std::array<std::array<std::uint8_t, 3>, 256> palette{};
  std::unordered_map<std::uint32_t, std::uint8_t> index_of;
  std::vector<std::uint8_t> indexes(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The top byte is masked off, so pixels that differ only there share one palette entry.
    const std::uint32_t colour = frame.pixels[i] & 0xFFFFFFu;
    auto found = index_of.find(colour);
    if (found == index_of.end()) {
      // Only a new colour can fail here: the 257th ends the call before anything is written, and
      // the index below always fits a byte.
      if (index_of.size() == palette.size()) {
        *error = "the frame has more than 256 colours";
        return false;
      }
      // The map's size before the insertion is the next free number: 0 for the first colour, 255
      // for the last that fits.
      const auto index = static_cast<std::uint8_t>(index_of.size());
      palette[index] = {static_cast<std::uint8_t>(colour >> 16),
                        static_cast<std::uint8_t>(colour >> 8), static_cast<std::uint8_t>(colour)};
      found = index_of.emplace(colour, index).first;
    }
    indexes[i] = found->second;
  }
  // All 256 entries are passed; those past the last colour found stay black.
  return image::WriteIndexedPng(path, frame.width, frame.height, indexes, palette, error);
}

}  // namespace web
