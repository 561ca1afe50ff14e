// SPDX-License-Identifier: GPL-2.0-or-later
// Proportional bitmap fonts: a blob of glyph records parsed into the glyph table (codes 32-93),
// texts drawn glyph by glyph in the 256 x 256 mode with colour 0 transparent.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

struct GlyphInfo {
  std::uint8_t width;
  std::uint8_t height;
  std::uint8_t loaded;  // 1: the entry owns a bitmap of width x height bytes
};

inline constexpr int kFirstGlyphCode = 32;
inline constexpr int kLastGlyphCode = 93;
inline constexpr int kGlyphCount = kLastGlyphCode - kFirstGlyphCode + 1;

// The glyph table, two parallel arrays indexed by code - 32.
extern std::array<std::uint8_t*, kGlyphCount> GlyphBitmaps;
extern std::array<GlyphInfo, kGlyphCount> GlyphTable;

void LoadGlyphFont(std::span<const std::uint8_t> blob);
void DrawGlyph(std::uint16_t x, std::uint16_t y, std::uint8_t code);
void DrawText(std::uint16_t x, std::uint16_t y, std::string_view text);
void FreeGlyphs();

void ClearGlyphState();
