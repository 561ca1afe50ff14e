// SPDX-License-Identifier: GPL-2.0-or-later
// Glyphs sit at the pitch the intro's text drawing uses (width + 1), on a 256-pixel-wide
// sheet like the screen, so spacing and contrast look as they will in the intro.
#include "tools/glyph_font_compiler/contact_sheet.h"

#include <algorithm>

#include "tools/glyph_font_compiler/intro_palette.h"

namespace glyph_font {
namespace {

// Width of the glyph area alone; the sheet adds a margin on both sides.
constexpr int kScreenWidth = 256;
constexpr int kMargin = 4;
constexpr int kRowGap = 3;
constexpr std::uint8_t kBackgroundColour = 0;
constexpr std::uint8_t kBandColour = 1;

// Holds palette indexes, one byte a pixel, row after row. Colours are looked up when the sheet is
// magnified, so drawing can treat index 0 as transparent.
struct IndexImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indexes;

  void Fill(int top, int rows, std::uint8_t colour) {
    std::fill_n(indexes.begin() + static_cast<std::ptrdiff_t>(top) * width,
                static_cast<std::ptrdiff_t>(rows) * width, colour);
  }
};

int GlyphsPerRow(const GlyphFontSource& font) {
  // A 7-pixel font has a pitch of 8 and gets 32 glyphs a row. The lower bound of 1 keeps the
  // divisions by this count valid for very wide glyphs.
  return std::max(1, kScreenWidth / (font.width + 1));
}

int GridHeight(const GlyphFontSource& font) {
  const int per_row = GlyphsPerRow(font);
  // Rounds up: 70 glyphs at 32 a row need (70 + 31) / 32 = 3 rows.
  const int rows = (static_cast<int>(font.glyphs.size()) + per_row - 1) / per_row;
  // The last row has no gap below it: 3 rows of height 8 take 3 * 11 - 3 = 30 lines. This needs at
  // least one glyph, which the parser guarantees.
  return rows * (font.height + kRowGap) - kRowGap;
}

// Draws like the intro: colour 0 pixels leave what is beneath.
void DrawGrid(const GlyphFontSource& font, int top, IndexImage& image) {
  const int per_row = GlyphsPerRow(font);
  for (std::size_t number = 0; number < font.glyphs.size(); ++number) {
    // At 32 a row and width 7, glyph 33 is in column 1 of row 1, so its left edge is 4 + 8 = 12.
    const int left = kMargin + static_cast<int>(number % per_row) * (font.width + 1);
    const int glyph_top = top + static_cast<int>(number / per_row) * (font.height + kRowGap);
    const std::vector<std::uint8_t>& pixels = font.glyphs[number].pixels;
    for (int row = 0; row < font.height; ++row) {
      for (int column = 0; column < font.width; ++column) {
        const std::uint8_t colour = pixels[static_cast<std::size_t>(row) * font.width + column];
        if (colour != 0) image.indexes[(glyph_top + row) * image.width + left + column] = colour;
      }
    }
  }
}

}  // namespace

RgbImage RenderContactSheet(const std::vector<GlyphFontSource>& fonts, int magnification) {
  IndexImage sheet;
  sheet.width = kScreenWidth + 2 * kMargin;
  sheet.height = kMargin;
  // Two grids for each font, each followed by two margins. This must match the steps of `top` in
  // the drawing loop, or the grids would run past the end of `indexes`.
  for (const GlyphFontSource& font : fonts) sheet.height += 2 * (GridHeight(font) + 2 * kMargin);
  sheet.indexes.assign(static_cast<std::size_t>(sheet.width) * sheet.height, kBackgroundColour);

  int top = kMargin;
  for (const GlyphFontSource& font : fonts) {
    const int grid_height = GridHeight(font);
    DrawGrid(font, top, sheet);
    top += grid_height + 2 * kMargin;
    sheet.Fill(top - kMargin, grid_height + 2 * kMargin, kBandColour);
    DrawGrid(font, top, sheet);
    top += grid_height + 2 * kMargin;
  }

  const RgbPalette palette = IntroPaletteRgb();
  RgbImage image;
  image.width = sheet.width * magnification;
  image.height = sheet.height * magnification;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const auto& colour =
          palette[sheet.indexes[(y / magnification) * sheet.width + x / magnification]];
      std::copy(colour.begin(), colour.end(),
                image.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * image.width + x) * 3);
    }
  }
  return image;
}

}  // namespace glyph_font
