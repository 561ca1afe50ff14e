// Where the picture goes in the window: the PC's display is a 4:3 tube whatever the number of
// dots across and down, so the active area fills the largest 4:3 rectangle, centred, with black
// bars on the other sides.
#pragma once

namespace window {

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PictureRect&) const = default;
};

// The 4:3 rectangle within an output of `output_width` x `output_height` pixels.
PictureRect PlacePicture(int output_width, int output_height);

}  // namespace window
