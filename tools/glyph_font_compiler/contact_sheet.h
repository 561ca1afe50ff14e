// SPDX-License-Identifier: GPL-2.0-or-later
// Renders every glyph of the given fonts in the intro's colours, each font once on colour 0
// (the screen background) and once on a band of colour 1 (the message band), magnified.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/glyph_font_compiler/glyph_font_source.h"

namespace glyph_font {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width x height x 3 bytes, rows top to bottom
};

RgbImage RenderContactSheet(const std::vector<GlyphFontSource>& fonts, int magnification);

}  // namespace glyph_font
