// SPDX-License-Identifier: GPL-2.0-or-later
// An 8x16 text-mode font as the data tools handle it: 256 patterns of 16 one-byte scan lines.
#pragma once

#include <array>
#include <cstdint>

namespace font8x16 {

constexpr int kGlyphCount = 256;
constexpr int kLinesPerGlyph = 16;
constexpr int kColumnsPerGlyph = 8;

// Pattern of code k at bytes 16k..16k+15, top scan line first; bit 7 is the leftmost column.
using Font = std::array<std::uint8_t, kGlyphCount * kLinesPerGlyph>;

inline bool PixelSet(const Font& font, int code, int line, int column) {
  return (font[code * kLinesPerGlyph + line] >> (7 - column) & 1) != 0;
}

// The VGA shows a ninth dot column; for the line-drawing codes C0h-DFh it repeats column 7 so
// that horizontal lines join from cell to cell, for all other codes it is blank.
inline bool RepeatsLastColumn(int code) {
  return code >= 0xC0 && code <= 0xDF;
}

}  // namespace font8x16
