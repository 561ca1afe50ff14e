// SPDX-License-Identifier: GPL-2.0-or-later
// The one screenshot every host saves: a frame at its own dots as an indexed PNG, each pixel
// the index of the display's palette it was drawn from, its pixels' shape (pHYs) showing it at
// 4:3.
#pragma once

#include <string>

#include "pc/core/observer.h"

namespace host {

// Writes `frame` to `path`; false with `error` set when it cannot.
bool WriteIndexedScreenshot(const pc::Frame& frame, const std::string& path, std::string* error);

}  // namespace host
