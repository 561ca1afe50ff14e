// The rows of a picture that changed, as the one band that holds them all: what a display takes
// in a single update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace window {

struct RowBand {
  int begin = 0;
  int end = 0;  // one past the last; empty when begin >= end
};

// Every row when `rows` does not cover the picture's `height`.
inline RowBand ChangedBand(std::span<const std::uint8_t> rows, int height) {
  if (rows.size() != static_cast<std::size_t>(height)) return {0, height};
  RowBand band{height, 0};
  for (int row = 0; row < height; ++row) {
    if (rows[static_cast<std::size_t>(row)] == 0) continue;
    if (band.begin > row) band.begin = row;
    band.end = row + 1;
  }
  return band;
}

}  // namespace window
