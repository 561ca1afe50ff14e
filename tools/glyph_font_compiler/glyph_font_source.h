// SPDX-License-Identifier: GPL-2.0-or-later
// The glyph font text art as parsed and checked: header fields, glyph size, character set,
// pixel legend and the glyphs as palette indexes.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace glyph_font {

struct Glyph {
  char character = 0;
  int line = 0;                      // source line of its "glyph" directive
  std::vector<std::uint8_t> pixels;  // width x height palette indexes, row by row
};

struct GlyphFontSource {
  std::string path;
  std::string name_field;     // 3 characters
  std::string version_field;  // 2 characters
  std::string title_field;    // 8 characters
  int width = 0;
  int height = 0;
  std::string characters;               // every glyph the font must have, ascending
  std::map<char, std::uint8_t> legend;  // pixel character -> palette index
  std::vector<Glyph> glyphs;            // ascending by character
};

// Bad input: the message already starts with "path:line: ".
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses and validates the text of a source; throws SourceError on the first fault.
GlyphFontSource ParseGlyphFontSource(const std::string& path, const std::string& text);

// Reads the file and parses it; an unreadable file is a SourceError too.
GlyphFontSource ReadGlyphFontSource(const std::string& path);

}  // namespace glyph_font
