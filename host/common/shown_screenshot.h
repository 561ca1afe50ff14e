// SPDX-License-Identifier: GPL-2.0-or-later
// The frame as the window shows it: the largest 4:3 rectangle of an output, centred, scaled
// sharp, black around it. Every host's picture-as-shown screenshot is this at 960 x 720, the
// recorder's --shot-size shot of the same size, so that the two files are equal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/core/observer.h"

namespace host {

inline constexpr int kShownScreenshotWidth = 960;
inline constexpr int kShownScreenshotHeight = 720;

// The frame in an output of width x height pixels (0x00RRGGBB); black for a frame of no pixels.
std::vector<std::uint32_t> RenderAsShown(const pc::Frame& frame, int width, int height);

// Writes `frame` at width x height as an RGB PNG of square pixels; false with `error` set when
// there is no picture or the file cannot be written.
bool WriteShownScreenshot(const pc::Frame& frame, const std::string& path, std::string* error,
                          int width = kShownScreenshotWidth, int height = kShownScreenshotHeight);

}  // namespace host
