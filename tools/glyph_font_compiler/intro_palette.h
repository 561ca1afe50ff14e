// SPDX-License-Identifier: GPL-2.0-or-later
// The intro's 256 colours as 8-bit RGB, so that the contact sheet shows the glyphs as the
// intro screen will.
#pragma once

#include <array>
#include <cstdint>

namespace glyph_font {

using RgbPalette = std::array<std::array<std::uint8_t, 3>, 256>;

RgbPalette IntroPaletteRgb();

}  // namespace glyph_font
