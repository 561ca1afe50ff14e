// SPDX-License-Identifier: GPL-2.0-or-later
// The label font's glyphs as text art, and drawing them.
#include "host/record/contact_sheet/contact_sheet_font.h"

#include <array>

namespace record {
namespace {

// Draws short labels straight into a packed RGB buffer from glyphs kept as text art. DrawLabel
// finds each character's glyph, turns every '#' into a square of scale x scale pixels and steps
// right by a glyph and a gap, even when no glyph was found. The rows are indexed up to
// kLabelGlyphWidth, so each string needs at least that many characters.
struct Glyph {
  char character;
  std::array<const char*, kLabelGlyphHeight> rows;
};

constexpr std::array<Glyph, 12> kGlyphs = {{
    {'0', {"###", "# #", "# #", "# #", "###"}},
    {'1', {" # ", "## ", " # ", " # ", "###"}},
    {'2', {"###", "  #", "###", "#  ", "###"}},
    {'3', {"###", "  #", " ##", "  #", "###"}},
    {'4', {"# #", "# #", "###", "  #", "  #"}},
    {'5', {"###", "#  ", "###", "  #", "###"}},
    {'6', {"###", "#  ", "###", "# #", "###"}},
    {'7', {"###", "  #", "  #", " # ", " # "}},
    {'8', {"###", "# #", "###", "# #", "###"}},
    {'9', {"###", "# #", "###", "  #", "###"}},
    {'.', {"   ", "   ", "   ", "   ", " # "}},
    {'s', {"   ", " ##", "#  ", "  #", "## "}},
}};

// The pointer leads into the constant table and stays valid; null means that the character has no
// glyph.
const Glyph* FindGlyph(char character) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.character == character) return &glyph;
  }
  return nullptr;
}

}  // namespace

void DrawLabel(std::string_view text, int x, int y, int scale, std::uint32_t colour_rgb,
               std::span<std::uint8_t> rgb, int image_width) {
  // The height follows from the buffer's size, so image_width must not be zero and the rows must
  // be packed without padding.
  const int image_height = static_cast<int>(rgb.size() / 3) / image_width;
  for (char character : text) {
    if (const Glyph* glyph = FindGlyph(character)) {
      for (int row = 0; row < kLabelGlyphHeight; ++row) {
        for (int column = 0; column < kLabelGlyphWidth; ++column) {
          if (glyph->rows[row][column] != '#') continue;
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              const int px = x + column * scale + dx;
              const int py = y + row * scale + dy;
              // Clipped pixel by pixel, so a label that crosses an edge keeps its visible part.
              if (px < 0 || py < 0 || px >= image_width || py >= image_height) continue;
              std::uint8_t* out =
                  rgb.data() + (static_cast<std::size_t>(py) * image_width + px) * 3;
              // Red sits in the highest of the three bytes: 0x123456 is stored as 0x12, 0x34,
              // 0x56.
              out[0] = static_cast<std::uint8_t>(colour_rgb >> 16);
              out[1] = static_cast<std::uint8_t>(colour_rgb >> 8);
              out[2] = static_cast<std::uint8_t>(colour_rgb);
            }
          }
        }
      }
    }
    // At scale 3 the step is 12 pixels, so "2.5s" advances by 48.
    x += (kLabelGlyphWidth + 1) * scale;
  }
}

}  // namespace record
