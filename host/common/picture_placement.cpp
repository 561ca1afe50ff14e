// SPDX-License-Identifier: GPL-2.0-or-later
// Letterboxing to 4:3 in whole pixels.
#include "host/common/picture_placement.h"

#include <cstdint>

namespace host {

PictureRect PlaceFourByThree(int output_width, int output_height) {
  if (output_width <= 0 || output_height <= 0) return {};
  PictureRect rect;
  // Compare 3w with 4h in 64 bits: a wider output gets bars left and right.
  const std::int64_t width = output_width;
  const std::int64_t height = output_height;
  if (width * 3 > height * 4) {
    rect.height = output_height;
    rect.width = static_cast<int>((height * 8 + 3) / 6);  // 4h/3, rounded to nearest
  } else {
    rect.width = output_width;
    rect.height = static_cast<int>((width * 6 + 4) / 8);  // 3w/4, rounded to nearest
  }
  if (rect.width < 1) rect.width = 1;
  if (rect.height < 1) rect.height = 1;
  rect.x = (output_width - rect.width) / 2;
  rect.y = (output_height - rect.height) / 2;
  return rect;
}

}  // namespace host
