// SPDX-License-Identifier: GPL-2.0-or-later
// Line-by-line parser of the character set's text art, collecting every error it finds.
#include "tools/charset_compiler/charset_art.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "tools/charset_compiler/tool_files.h"
#include "tools/cp437/code_page.h"

namespace font8x16 {
namespace {

// Each fixed shape is one byte for scan lines 0-7 and one for lines 8-15.
struct FixedShape {
  int code;
  std::uint8_t upper_lines;
  std::uint8_t lower_lines;
  // Completes the message "glyph DBh must be ...", so it has to read as the end of that sentence.
  const char* description;
};

// The highest bit is the leftmost column, so 0xF0 sets columns 0 to 3 and 0x0F sets columns 4 to
// 7.
constexpr std::array<FixedShape, 8> kFixedShapes = {{
    {0x00, 0x00, 0x00, "blank"},
    {0x20, 0x00, 0x00, "blank (space)"},
    {0xDB, 0xFF, 0xFF, "the full block, every pixel set"},
    {0xDC, 0x00, 0xFF, "the lower half block, lines 8-15 set and 0-7 clear"},
    {0xDD, 0xF0, 0xF0, "the left half block, columns 0-3 set on every line"},
    {0xDE, 0x0F, 0x0F, "the right half block, columns 4-7 set on every line"},
    {0xDF, 0xFF, 0x00, "the upper half block, lines 0-7 set and 8-15 clear"},
    {0xFF, 0x00, 0x00, "blank (no-break space)"},
}};

// The digit count is a minimum: shorter values get leading zeros, longer ones are not cut.
// Hex(0x41, 4) gives "0041".
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string CodeName(int code) {
  return Hex(code, 2) + "h";
}

std::optional<unsigned> ParseHex(std::string_view digits) {
  // Six digits reach past the last Unicode code point and keep the value far from overflowing.
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  unsigned value = 0;
  for (char digit : digits) {
    // Stays -1 for a character that is no hex digit, which rejects the whole text.
    int nibble = -1;
    if (digit >= '0' && digit <= '9') nibble = digit - '0';
    if (digit >= 'A' && digit <= 'F') nibble = digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') nibble = digit - 'a' + 10;
    if (nibble < 0) return std::nullopt;
    value = value * 16 + nibble;
  }
  return value;
}

// The one code point that `text` encodes in UTF-8, or nothing when it is not exactly one.
std::optional<char32_t> DecodeSingleUtf8(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 1;
  char32_t value = lead;
  // The lead byte decides the length, tested from the longest form down because each test is only
  // a lower bound. The masks keep the lead's payload bits.
  if (lead >= 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0x80) {
    // 80h to BFh are continuation bytes and cannot start a character.
    return std::nullopt;
  }
  // An exact match refuses both a cut-off sequence and anything after the first character.
  if (text.size() != length) return std::nullopt;
  for (size_t at = 1; at < length; ++at) {
    const auto follower = static_cast<unsigned char>(text[at]);
    if ((follower & 0xC0) != 0x80) return std::nullopt;
    // Each follower adds six bits. For é, C3h A9h, the lead leaves 3, and 3 << 6 | 29h gives E9h.
    value = value << 6 | (follower & 0x3F);
  }
  return value;
}

bool IsPixelRow(std::string_view line) {
  if (line.size() != static_cast<size_t>(kColumnsPerGlyph)) return false;
  for (char pixel : line)
    if (pixel != '#' && pixel != '.') return false;
  return true;
}

// The length test comes first so that the later accesses stay inside the line. ReadHeader relies
// on this check when it uses the parsed code without testing it.
bool LooksLikeHeader(std::string_view line) {
  return line.size() >= 3 && ParseHex(line.substr(0, 2)) && line[2] == ' ';
}

// A small state machine fed one line at a time. Between glyphs it looks for a header; after one it
// takes the next 16 content lines as rows, then looks for a header again. Errors are collected and
// reading goes on, so one run reports many mistakes. Finish comes last and once: it makes the
// checks that need the whole text and moves the errors out.
class CharsetArtParser {
 public:
  explicit CharsetArtParser(const std::string& file_name) : file_name_(file_name) {}

  void ReadLine(std::string_view line, int line_number) {
    line_number_ = line_number;
    if (InsideGlyph()) {
      // A line that is neither blank, a comment nor a header counts as a row even when malformed,
      // so one typing mistake does not shift the rows below it.
      if (IsPixelRow(line) || !(line.empty() || line[0] == ';' || LooksLikeHeader(line))) {
        ReadRow(line);
        return;
      }
      Error("glyph " + CodeName(code_) + " has " + std::to_string(rows_read_) + " of " +
            std::to_string(kLinesPerGlyph) + " rows");
      // Leaves the unfinished glyph so that it is reported once. Control then goes on, and a
      // header that cut the glyph short still starts the next one.
      code_ = -1;
    }
    if (line.empty() || line[0] == ';') return;
    if (LooksLikeHeader(line)) {
      ReadHeader(line);
    } else if (IsPixelRow(line)) {
      Error("pixel row outside a glyph: every glyph has exactly 16 rows after its header");
    } else {
      Error("expected a glyph header such as \"41 U+0041 A\", found \"" + std::string(line) + "\"");
    }
  }

  CharsetArt Finish() {
    if (InsideGlyph())
      Error("the file ends inside glyph " + CodeName(code_) + " after " +
            std::to_string(rows_read_) + " of " + std::to_string(kLinesPerGlyph) + " rows");
    if (glyph_count_ != kGlyphCount)
      Error("found " + std::to_string(glyph_count_) + " glyphs; the set needs exactly " +
            std::to_string(kGlyphCount) + ", 00h to FFh");
    for (const FixedShape& shape : kFixedShapes) CheckFixedShape(shape);
    return CharsetArt{font_, std::move(errors_)};
  }

 private:
  // Turns false after row 16 although code_ keeps its value.
  bool InsideGlyph() const { return code_ >= 0 && rows_read_ < kLinesPerGlyph; }

  void Error(const std::string& message) { ErrorAt(line_number_, message); }

  void ErrorAt(int line_number, const std::string& message) {
    errors_.push_back(file_name_ + ":" + std::to_string(line_number) + ": " + message);
  }

  void ReadHeader(std::string_view line) {
    const int code = static_cast<int>(*ParseHex(line.substr(0, 2)));
    ++glyph_count_;
    // Reports a gap once and carries on from the code found: after 41h, a 43h gives one error and
    // 44h is expected next.
    if (code != next_code_)
      Error("glyph " + CodeName(code) + " out of order: expected " +
            (next_code_ < kGlyphCount ? CodeName(next_code_) : "no more glyphs after FFh"));
    next_code_ = code + 1;
    code_ = code;
    rows_read_ = 0;
    // Two hex digits cannot exceed FFh, so the index stays within the 256 entries.
    header_lines_[code] = line_number_;
    CheckLookAlike(code, line.substr(3));
  }

  void CheckLookAlike(int code, std::string_view rest) {
    const size_t space = rest.find(' ');
    // Without a space the position is npos, and substr then takes all of the rest.
    const std::string_view unicode_name = rest.substr(0, space);
    const std::optional<unsigned> unicode =
        unicode_name.size() >= 6 && unicode_name.substr(0, 2) == "U+"
            ? ParseHex(unicode_name.substr(2))
            : std::nullopt;
    if (!unicode) {
      Error("glyph " + CodeName(code) +
            ": expected its Unicode look-alike as U+XXXX after the code");
      return;
    }
    const char32_t expected = cp437::CodePointFor(static_cast<std::uint8_t>(code));
    if (*unicode != expected) {
      Error("glyph " + CodeName(code) + " is U+" + Hex(expected, 4) + " in code page 437, not U+" +
            Hex(*unicode, 4));
      return;
    }
    // The character itself is optional, so a header may end after its U+ name.
    if (space == std::string_view::npos) return;
    const std::optional<char32_t> shown = DecodeSingleUtf8(rest.substr(space + 1));
    if (!shown || *shown != expected)
      Error("glyph " + CodeName(code) + ": the character after U+" + Hex(expected, 4) +
            " must be that one character in UTF-8");
  }

  // Stores one row with the leftmost pixel in the highest bit: "#......#" becomes 0x81. A
  // malformed row leaves its byte at zero but is still counted.
  void ReadRow(std::string_view line) {
    if (IsPixelRow(line)) {
      std::uint8_t pattern = 0;
      for (int column = 0; column < kColumnsPerGlyph; ++column)
        if (line[column] == '#') pattern |= static_cast<std::uint8_t>(0x80 >> column);
      font_[code_ * kLinesPerGlyph + rows_read_] = pattern;
    } else {
      Error("glyph " + CodeName(code_) + " row " + std::to_string(rows_read_) +
            ": expected 8 pixels of '#' (set) or '.' (clear), found \"" + std::string(line) + "\"");
    }
    ++rows_read_;
  }

  void CheckFixedShape(const FixedShape& shape) {
    // Zero means that no header was read for this code, so there is no glyph to judge and no line
    // to name.
    if (header_lines_[shape.code] == 0) return;
    for (int row = 0; row < kLinesPerGlyph; ++row) {
      const std::uint8_t expected = row < 8 ? shape.upper_lines : shape.lower_lines;
      if (font_[shape.code * kLinesPerGlyph + row] != expected) {
        ErrorAt(header_lines_[shape.code], "glyph " + CodeName(shape.code) + " must be " +
                                               shape.description + "; row " + std::to_string(row) +
                                               " differs");
        // One differing row is enough; more would repeat the same fault up to 16 times.
        return;
      }
    }
  }

  std::string file_name_;
  std::vector<std::string> errors_;
  Font font_{};
  std::array<int, kGlyphCount> header_lines_{};
  int line_number_ = 0;
  int glyph_count_ = 0;
  // Becomes 256 after FFh, which ReadHeader words as "no more glyphs".
  int next_code_ = 0;
  int code_ = -1;
  int rows_read_ = 0;
};

}  // namespace

CharsetArt ParseCharsetArt(std::string_view text, const std::string& file_name) {
  CharsetArtParser parser(file_name);
  ForEachLine(text,
              [&](std::string_view line, int line_number) { parser.ReadLine(line, line_number); });
  return parser.Finish();
}

}  // namespace font8x16
