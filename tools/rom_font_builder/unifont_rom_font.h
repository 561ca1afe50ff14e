// SPDX-License-Identifier: GPL-2.0-or-later
// Builds the virtual PC's ROM font, the standard code page 437 set that the video BIOS loads on
// a mode set, from GNU Unifont's hex glyphs ("0041:0000000018242442427E424242420000").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/charset_compiler/font8x16.h"

namespace font8x16 {

struct RomFont {
  Font font{};
  std::vector<std::string> errors;  // "file:line: message"; empty when the font is complete
};

// Codes 00h, 20h and FFh are blank by definition; every other code takes the 8-column Unifont
// glyph of its code page 437 look-alike. A missing, malformed or 16-column glyph is an error.
RomFont BuildRomFontFromUnifont(std::string_view hex_text, const std::string& file_name);

}  // namespace font8x16
