// SPDX-License-Identifier: GPL-2.0-or-later
// Writes an 8x16 font as a generated C++ header and source that define one constant array.
#pragma once

#include <string>

#include "tools/charset_compiler/font8x16.h"

namespace font8x16 {

struct FontSourceNames {
  std::string purpose;         // one line for the top of both files
  std::string origin;          // what it was generated from, for the "do not edit" line
  std::string include_path;    // how the source includes the header, e.g. "data/charset8x16.h"
  std::string namespace_name;  // empty for the global namespace
  std::string array_name;
};

bool WriteFontSource(const std::string& header_path, const std::string& source_path,
                     const FontSourceNames& names, const Font& font, std::string* error);

}  // namespace font8x16
