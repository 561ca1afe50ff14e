// SPDX-License-Identifier: GPL-2.0-or-later
// The frame's own indexes, palette and shape handed to the PNG writer.
#include "host/common/indexed_screenshot.h"

#include "host/common/png_file.h"

namespace host {

bool WriteIndexedScreenshot(const pc::Frame& frame, const std::string& path, std::string* error) {
  if (frame.width <= 0 || frame.height <= 0) {
    *error = "no picture to take a screenshot of";
    return false;
  }
  return image::WriteIndexedFramePng(path, frame.width, frame.height, frame.pixels, frame.indexes,
                                     frame.palette,
                                     image::FourByThreeAspect(frame.width, frame.height), error);
}

}  // namespace host
