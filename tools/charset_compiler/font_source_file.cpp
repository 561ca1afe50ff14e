// SPDX-License-Identifier: GPL-2.0-or-later
// The generated files hold one pattern a line, labelled with its code and Unicode look-alike.
#include "tools/charset_compiler/font_source_file.h"

#include <cstdio>

#include "tools/charset_compiler/tool_files.h"
#include "tools/cp437/code_page.h"

namespace font8x16 {
namespace {

std::string Declaration(const FontSourceNames& names) {
  return "const std::array<std::uint8_t, " + std::to_string(kGlyphCount * kLinesPerGlyph) + "> " +
         names.array_name;
}

std::string Banner(const FontSourceNames& names) {
  return "// " + names.purpose + "\n// Generated from " + names.origin + "; do not edit.\n";
}

std::string OpenNamespace(const FontSourceNames& names) {
  return names.namespace_name.empty() ? "" : "namespace " + names.namespace_name + " {\n\n";
}

std::string CloseNamespace(const FontSourceNames& names) {
  return names.namespace_name.empty() ? "" : "\n}  // namespace " + names.namespace_name + "\n";
}

std::string HeaderText(const FontSourceNames& names) {
  return Banner(names) + "#pragma once\n\n#include <array>\n#include <cstdint>\n\n" +
         OpenNamespace(names) + "extern " + Declaration(names) + ";\n" + CloseNamespace(names);
}

std::string PatternLine(const Font& font, int code) {
  std::string line = "    ";
  char number[32];
  for (int scan_line = 0; scan_line < kLinesPerGlyph; ++scan_line) {
    std::snprintf(number, sizeof number, "0x%02X,", font[code * kLinesPerGlyph + scan_line]);
    line += number;
  }
  std::snprintf(number, sizeof number, "  // %02Xh U+%04X\n", code,
                static_cast<unsigned>(cp437::CodePointFor(static_cast<std::uint8_t>(code))));
  return line + number;
}

std::string SourceText(const FontSourceNames& names, const Font& font) {
  std::string text = Banner(names) + "#include \"" + names.include_path + "\"\n\n" +
                     OpenNamespace(names) + Declaration(names) + " = {\n";
  for (int code = 0; code < kGlyphCount; ++code) text += PatternLine(font, code);
  return text + "};\n" + CloseNamespace(names);
}

}  // namespace

bool WriteFontSource(const std::string& header_path, const std::string& source_path,
                     const FontSourceNames& names, const Font& font, std::string* error) {
  return WriteWholeFile(header_path, HeaderText(names), error) &&
         WriteWholeFile(source_path, SourceText(names, font), error);
}

}  // namespace font8x16
