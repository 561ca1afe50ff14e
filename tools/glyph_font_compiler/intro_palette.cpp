// SPDX-License-Identifier: GPL-2.0-or-later
// Same sine formula as the intro's palette set-up, in 6-bit DAC steps widened to 8 bits.
#include "tools/glyph_font_compiler/intro_palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glyph_font {
namespace {

// Components never reach 1 or 63: where the wave is exactly at its peak the DAC value is
// 2 or 62, so the result is held to that range.
int DacComponent(double wave) {
  return std::clamp(32 + static_cast<int>(std::trunc(31.0 * wave)), 2, 62);
}

std::uint8_t WidenDac(int six_bit) {
  return static_cast<std::uint8_t>((six_bit * 255 + 31) / 63);
}

}  // namespace

RgbPalette IntroPaletteRgb() {
  RgbPalette palette{};
  for (int index = 0; index < 256; ++index) {
    const double angle = index * std::numbers::pi / 128.0;
    palette[index] = {WidenDac(DacComponent(std::sin(angle))),
                      WidenDac(DacComponent(std::sin(angle * 2.0))),
                      WidenDac(DacComponent(std::cos(angle * 2.0)))};
  }
  return palette;
}

}  // namespace glyph_font
