// SPDX-License-Identifier: GPL-2.0-or-later
// Frames of a known picture for the recorder's picture tests: each dot's colour from a function
// of its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "pc/core/observer.h"

namespace record_test {

inline pc::Frame MakeFrame(int width, int height,
                           const std::function<std::uint32_t(int, int)>& colour) {
  pc::Frame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      frame.pixels[static_cast<std::size_t>(y) * width + x] = colour(x, y);
  }
  return frame;
}

}  // namespace record_test
