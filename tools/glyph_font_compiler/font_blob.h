// SPDX-License-Identifier: GPL-2.0-or-later
// Encodes a parsed glyph font as the byte blob the intro loads: a 20-byte header, then one
// record (code, width, height, pixels) for each glyph, back to back.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/glyph_font_compiler/glyph_font_source.h"

namespace glyph_font {

inline constexpr std::size_t kBlobHeaderSize = 20;

std::vector<std::uint8_t> EncodeGlyphFontBlob(const GlyphFontSource& font);

}  // namespace glyph_font
