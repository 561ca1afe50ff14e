// SPDX-License-Identifier: GPL-2.0-or-later
// Writes a byte blob as a C++ header and source that define one constant std::array.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glyph_font {

struct GeneratedArray {
  std::string header_text;
  std::string source_text;
};

// array_name is the global name; include_path is how the source includes the header
// ("data/title_font.h"); origin names the text art in the "generated from" line.
GeneratedArray GenerateArray(const std::string& array_name, const std::string& include_path,
                             const std::string& origin, const std::vector<std::uint8_t>& bytes);

}  // namespace glyph_font
