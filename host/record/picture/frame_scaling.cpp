// SPDX-License-Identifier: GPL-2.0-or-later
// The frame as the window shows it, and the area mean of box filtering.
#include "host/record/picture/frame_scaling.h"

#include <algorithm>

#include "host/common/shown_screenshot.h"

namespace record {

// Hands window-style rendering to the host's shared routine, and shrinks frames itself by
// averaging whole source pixels in integer arithmetic. The two functions share no state.
std::vector<std::uint32_t> RenderAsWindow(const pc::Frame& frame, int width, int height) {
  return host::RenderAsShown(frame, width, height);
}

void ScaleBox(const pc::Frame& frame, int width, int height, std::span<std::uint8_t> rgb) {
  // An empty frame, or one with fewer pixels than its size claims, gives black rather than a read
  // past its data.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < static_cast<std::size_t>(frame.width) * frame.height) {
    std::fill(rgb.begin(), rgb.end(), 0);
    return;
  }
  // Output pixel i covers source pixels [i * source / size, (i + 1) * source / size), at least one.
  auto span_of = [](int index, int source_size, int size) {
    // The product is taken in 64 bits so that it cannot overflow int. From 320 to 100, index 1
    // covers source pixels 3 to 5.
    const int first = static_cast<int>(static_cast<std::int64_t>(index) * source_size / size);
    const int last = static_cast<int>(static_cast<std::int64_t>(index + 1) * source_size / size);
    // When enlarging, both ends can fall together: from 2 to 4, index 0 gives 0 and 0, widened to
    // one pixel.
    return std::pair{std::min(first, source_size - 1), std::max(last, first + 1)};
  };
  for (int y = 0; y < height; ++y) {
    const auto [top, bottom] = span_of(y, frame.height, height);
    for (int x = 0; x < width; ++x) {
      const auto [left, right] = span_of(x, frame.width, width);
      std::uint32_t red = 0, green = 0, blue = 0;
      for (int sy = top; sy < std::min(bottom, frame.height); ++sy) {
        const std::uint32_t* row = frame.pixels.data() + static_cast<std::size_t>(sy) * frame.width;
        for (int sx = left; sx < std::min(right, frame.width); ++sx) {
          red += (row[sx] >> 16) & 0xFF;
          green += (row[sx] >> 8) & 0xFF;
          blue += row[sx] & 0xFF;
        }
      }
      // Clamped as the loops are, so it counts the pixels summed and is never zero.
      const auto count = static_cast<std::uint32_t>((std::min(bottom, frame.height) - top) *
                                                    (std::min(right, frame.width) - left));
      std::uint8_t* out = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      // Half the count rounds to nearest: 11 over 4 pixels gives 3, not 2.
      out[0] = static_cast<std::uint8_t>((red + count / 2) / count);
      out[1] = static_cast<std::uint8_t>((green + count / 2) / count);
      out[2] = static_cast<std::uint8_t>((blue + count / 2) / count);
    }
  }
}

}  // namespace record
