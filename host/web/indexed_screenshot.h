// SPDX-License-Identifier: GPL-2.0-or-later
// The page's screenshot: the frame on display at its own dot size as an indexed PNG, its
// palette the frame's own colours (a VGA frame has at most 256).
#pragma once

#include <string>

#include "pc/core/observer.h"

namespace web {

// Writes `frame` to `path`; false with `error` set when it cannot.
bool WriteIndexedScreenshot(const pc::Frame& frame, const std::string& path, std::string* error);

}  // namespace web
