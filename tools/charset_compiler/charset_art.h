// SPDX-License-Identifier: GPL-2.0-or-later
// Reads the text-art source of the built-in character set and checks it hard.
//
// The source is a list of 256 glyphs, codes 00h to FFh in order. A glyph is a header line
// "41 U+0041 A" (the code in hex, the Unicode character the code looks like in code page 437,
// and optionally that character itself) and then 16 rows of 8 pixels, top row first, '#' set
// and '.' clear. Empty lines and lines starting with ';' may stand between glyphs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/charset_compiler/font8x16.h"

namespace font8x16 {

struct CharsetArt {
  Font font{};
  std::vector<std::string> errors;  // "file:line: message", in file order; empty when valid
};

// Besides the layout, checks the shapes the program relies on: 00h, 20h and FFh blank, the
// full block DBh, the half blocks DCh (lower), DDh (left), DEh (right) and DFh (upper).
CharsetArt ParseCharsetArt(std::string_view text, const std::string& file_name);

}  // namespace font8x16
