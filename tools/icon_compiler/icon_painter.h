// SPDX-License-Identifier: GPL-2.0-or-later
// Paints the icon's shapes at a size in pixels, each pixel the average of a grid of samples so
// that edges are smooth at every size.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/icon_compiler/icon_source.h"

namespace icon {

// size x size pixels of red, green, blue and alpha (not premultiplied), rows top to bottom.
std::vector<std::uint8_t> PaintIcon(const IconSource& source, int size);

}  // namespace icon
