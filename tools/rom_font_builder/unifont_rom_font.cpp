// SPDX-License-Identifier: GPL-2.0-or-later
// Unifont hex lines are "CODEPOINT:GLYPH": 32 hex digits for an 8 x 16 glyph (one byte a row),
// 64 for a 16 x 16 one. Only the lines of the 253 wanted code points are looked at closely.
#include "tools/rom_font_builder/unifont_rom_font.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

#include "tools/charset_compiler/tool_files.h"
#include "tools/cp437/code_page.h"

namespace font8x16 {
namespace {

// Picks the wanted glyphs out of a Unifont hex text and packs them into a font table. The builder
// starts with a map from each wanted code point to its code; a line that names one of them either
// fills that glyph or records an error, and in both cases takes the entry out of the map. What is
// left in the map at the end is reported as missing, so Finish belongs after the last line, and it
// is called once because it moves the errors out.
constexpr size_t kNarrowGlyphDigits = 32;
constexpr size_t kWideGlyphDigits = 64;

// These codes never enter wanted_, so their rows keep the zeros that font_ starts with.
bool IsBlankByDefinition(int code) {
  return code == 0x00 || code == 0x20 || code == 0xFF;
}

std::string Describe(char32_t unicode, int code) {
  char text[48];
  std::snprintf(text, sizeof text, "U+%04X (code page 437 code %02Xh)",
                static_cast<unsigned>(unicode), code);
  return text;
}

// from_chars stops at the first character that is no hex digit without calling that a failure, so
// the end is compared too: "12G4" would otherwise pass as 12h.
std::optional<unsigned> ParseHex(std::string_view digits) {
  unsigned value = 0;
  const auto [end, failure] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (failure != std::errc() || end != digits.data() + digits.size() || digits.empty())
    return std::nullopt;
  return value;
}

class RomFontBuilder {
 public:
  explicit RomFontBuilder(const std::string& file_name) : file_name_(file_name) {
    for (int code = 0; code < kGlyphCount; ++code)
      if (!IsBlankByDefinition(code))
        wanted_[cp437::CodePointFor(static_cast<std::uint8_t>(code))] = code;
  }

  void ReadLine(std::string_view line, int line_number) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::optional<unsigned> unicode = ParseHex(line.substr(0, colon));
    if (!unicode) return;
    const auto wanted = wanted_.find(*unicode);
    if (wanted == wanted_.end()) return;
    const int code = wanted->second;
    const std::string_view digits = line.substr(colon + 1);
    const std::string where = file_name_ + ":" + std::to_string(line_number) + ": ";
    if (digits.size() == kWideGlyphDigits) {
      errors_.push_back(where + Describe(*unicode, code) +
                        " is 16 columns wide; the ROM font needs 8-column glyphs");
    } else if (digits.size() != kNarrowGlyphDigits || !StoreGlyph(code, digits)) {
      errors_.push_back(where + Describe(*unicode, code) + " is not 32 hex digits");
    }
    // Erased after an error as well, so that Finish does not report the same glyph again as
    // missing. A later line for the same code point is then ignored.
    wanted_.erase(wanted);
  }

  RomFont Finish() {
    for (const auto& [unicode, code] : wanted_)
      errors_.push_back(file_name_ + ": no glyph for " + Describe(unicode, code));
    return RomFont{font_, std::move(errors_)};
  }

 private:
  // Needs 32 digits, which ReadLine has checked. Digits 8 and 9 are row 4, so for code 41h they go
  // to byte 65 * 16 + 4 = 1044. A bad digit pair stops the copy and leaves the rows before it
  // written.
  bool StoreGlyph(int code, std::string_view digits) {
    for (int row = 0; row < kLinesPerGlyph; ++row) {
      const std::optional<unsigned> pattern = ParseHex(digits.substr(row * 2, 2));
      if (!pattern) return false;
      font_[code * kLinesPerGlyph + row] = static_cast<std::uint8_t>(*pattern);
    }
    return true;
  }

  std::string file_name_;
  std::map<char32_t, int> wanted_;  // code points still to be found, with their code
  std::vector<std::string> errors_;
  Font font_{};
};

}  // namespace

RomFont BuildRomFontFromUnifont(std::string_view hex_text, const std::string& file_name) {
  RomFontBuilder builder(file_name);
  ForEachLine(hex_text,
              [&](std::string_view line, int line_number) { builder.ReadLine(line, line_number); });
  return builder.Finish();
}

}  // namespace font8x16
