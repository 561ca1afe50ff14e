// SPDX-License-Identifier: GPL-2.0-or-later
// The one screenshot every host saves: a frame at its own dots as an indexed PNG of the display's
// palette, each pixel the index it was drawn from (where the palette changed while the frame
// was drawn, an entry holding the colour shown instead), its pixels' shape (pHYs) showing it at
// 4:3.
#pragma once

#include <string>

#include "pc/core/observer.h"

namespace host {

// Writes `frame` to `path`; false with `error` set when it cannot.
bool WriteIndexedScreenshot(const pc::Frame& frame, const std::string& path, std::string* error);

}  // namespace host
