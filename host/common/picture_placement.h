// SPDX-License-Identifier: GPL-2.0-or-later
// Where a picture of the PC's display goes in an output: the display is a 4:3 tube whatever the
// number of dots across and down, so the active area fills the largest 4:3 rectangle, centred.
#pragma once

namespace host {

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PictureRect&) const = default;
};

// The 4:3 rectangle within an output of `output_width` x `output_height` pixels, in whole pixels
// (at least 1 x 1 in any real output; empty for an empty one).
PictureRect PlaceFourByThree(int output_width, int output_height);

}  // namespace host
