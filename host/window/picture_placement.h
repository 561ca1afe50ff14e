// SPDX-License-Identifier: GPL-2.0-or-later
// The window's 4:3 place is the one every host uses.
#pragma once

#include "host/common/picture_placement.h"

namespace window {

using host::PictureRect;
inline PictureRect PlacePicture(int output_width, int output_height) {
  return host::PlaceFourByThree(output_width, output_height);
}

}  // namespace window
