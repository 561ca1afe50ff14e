// SPDX-License-Identifier: GPL-2.0-or-later
// Blob encoding: each header field is marked by FEh, and the header closes with FEh 00h 00h 07h.
#include "tools/glyph_font_compiler/font_blob.h"

#include <string>

namespace glyph_font {
namespace {

constexpr std::uint8_t kFieldMarker = 0xFE;

void AppendField(std::vector<std::uint8_t>& blob, const std::string& field) {
  blob.push_back(kFieldMarker);
  blob.insert(blob.end(), field.begin(), field.end());
}

}  // namespace

std::vector<std::uint8_t> EncodeGlyphFontBlob(const GlyphFontSource& font) {
  std::vector<std::uint8_t> blob;
  AppendField(blob, font.name_field);
  AppendField(blob, font.version_field);
  AppendField(blob, font.title_field);
  blob.insert(blob.end(), {kFieldMarker, 0x00, 0x00, 0x07});
  for (const Glyph& glyph : font.glyphs) {
    blob.push_back(static_cast<std::uint8_t>(glyph.character));
    blob.push_back(static_cast<std::uint8_t>(font.width));
    blob.push_back(static_cast<std::uint8_t>(font.height));
    blob.insert(blob.end(), glyph.pixels.begin(), glyph.pixels.end());
  }
  return blob;
}

}  // namespace glyph_font
