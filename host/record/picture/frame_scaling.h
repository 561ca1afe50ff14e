// SPDX-License-Identifier: GPL-2.0-or-later
// Frames of the machine turned into pictures of another size, for the shots and the contact
// sheet: as the window shows them, and box-filtered into RGB for thumbnails (legible text at a
// third of the size).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/core/observer.h"

namespace record {

// The frame as the window shows it in an output of width x height: the largest 4:3 rectangle,
// centred, through the sharp scaler, black around it (0x00RRGGBB pixels).
std::vector<std::uint32_t> RenderAsWindow(const pc::Frame& frame, int width, int height);

// Each output pixel is the mean of the source pixels its area covers. `rgb` holds width x height
// x 3 bytes.
void ScaleBox(const pc::Frame& frame, int width, int height, std::span<std::uint8_t> rgb);

}  // namespace record
