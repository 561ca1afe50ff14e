// SPDX-License-Identifier: GPL-2.0-or-later
// One scale of the whole frame into the letterboxed place.
#include "host/common/shown_screenshot.h"

#include "host/common/picture_placement.h"
#include "host/common/png_file.h"
#include "host/common/sharp_scaler.h"

namespace host {
namespace {

// Every read of the frame sits behind one check, that its sizes are above 0 and its pixel vector
// is long enough for them. Rendering starts from an all-zero, hence black, output and scales the
// frame once into the placed rectangle; writing a screenshot hands that finished picture to the
// PNG writer.
bool HasPixels(const pc::Frame& frame) {
  return frame.width > 0 && frame.height > 0 &&
         frame.pixels.size() >= static_cast<std::size_t>(frame.width) * frame.height;
}

}  // namespace

std::vector<std::uint32_t> RenderAsShown(const pc::Frame& frame, int width, int height) {
  std::vector<std::uint32_t> output(static_cast<std::size_t>(width) * height, 0);
  const PictureRect place = PlaceFourByThree(width, height);
  if (!HasPixels(frame) || place.width <= 0 || place.height <= 0) return output;
  // The target starts at the rectangle's top left corner but steps by the whole output width: at
  // 1000 x 720 the picture is 960 wide, so x is 20 and row r starts at index r * 1000 + 20.
  SharpScaler(frame.width, frame.height, place.width, place.height)
      .Scale(frame.pixels.data(),
             output.data() + static_cast<std::ptrdiff_t>(place.y) * width + place.x, width);
  return output;
}

bool WriteShownScreenshot(const pc::Frame& frame, const std::string& path, std::string* error,
                          int width, int height) {
  // Refused here because RenderAsShown would answer with plain black, which would be written as a
  // valid picture.
  if (!HasPixels(frame)) {
    *error = "no picture to take a screenshot of";
    return false;
  }
  return image::WriteFramePng(path, width, height, RenderAsShown(frame, width, height),
                              image::PixelAspect{1, 1}, error);
}

}  // namespace host
