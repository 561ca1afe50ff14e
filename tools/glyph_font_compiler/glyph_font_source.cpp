// SPDX-License-Identifier: GPL-2.0-or-later
// Line-by-line parser of the glyph font text art. Every fault stops the parse with the file and
// line, so a broken source never reaches the blob.
#include "tools/glyph_font_compiler/glyph_font_source.h"

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace glyph_font {
namespace {

constexpr int kMaxGlyphSide = 255;  // width and height are single bytes in a record

bool IsPrintable(char character) {
  // Bytes from 80h up are refused whether char is signed or not: as negative values they fail the
  // first test, as large ones the second.
  return character > ' ' && character < 0x7F;
}

// Shows a character in a message so that even a quote or a space is unambiguous.
std::string Describe(char character) {
  // Gives 'A' (41h) for a letter and just (20h) for a space. The cast through unsigned char keeps
  // a byte such as E9h from printing as FFFFFFE9h.
  std::ostringstream text;
  if (IsPrintable(character)) text << '\'' << character << "' ";
  text << '(' << std::hex << std::uppercase
       << static_cast<int>(static_cast<unsigned char>(character)) << "h)";
  return text.str();
}

// Splits at runs of spaces and tabs, so a word is never empty and never holds a blank.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t position = 0;
  while (position < text.size()) {
    while (position < text.size() && (text[position] == ' ' || text[position] == '\t')) ++position;
    std::size_t end = position;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    // False after trailing blanks, where no further word begins.
    if (end > position) words.emplace_back(text.substr(position, end - position));
    position = end;
  }
  return words;
}

// Reads the text in one pass. The settings come first in any order, then the glyphs, which are
// checked against those settings as they are read; CheckComplete looks for what is absent at the
// end. An object serves for one Run, which moves the font out.
class Parser {
 public:
  Parser(const std::string& path, const std::string& text) : text_(text) { font_.path = path; }

  GlyphFontSource Run() {
    std::string line;
    // Comments and blank lines are skipped here, between directives. ParseGlyph takes its rows
    // from NextLine itself, so inside a glyph a line beginning with "//" is a pixel row.
    while (NextLine(line)) {
      if (line.empty() || line.starts_with("//")) continue;
      const std::vector<std::string> words = SplitWords(line);
      if (words.empty()) continue;
      const std::string& directive = words[0];
      if (directive == "header") {
        ParseHeader(words);
      } else if (directive == "glyph_size") {
        ParseGlyphSize(words);
      } else if (directive == "characters") {
        ParseCharacters(words);
      } else if (directive == "pixel") {
        ParsePixel(words);
      } else if (directive == "glyph") {
        // Gets the raw line, not the words, because the glyph's character is found by its
        // position.
        ParseGlyph(line);
      } else {
        Fail("unknown directive \"" + directive +
             "\" (expected header, glyph_size, characters, pixel or glyph)");
      }
    }
    CheckComplete();
    return std::move(font_);
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { FailAt(line_number_, message); }

  // Every failure ends here in an exception. The checks in this class rely on that: the code after
  // a failed one never runs.
  [[noreturn]] void FailAt(int line, const std::string& message) const {
    throw SourceError(font_.path + ":" + std::to_string(line) + ": " + message);
  }

  // Splits off one line without its line end; accepts LF and CR LF.
  bool NextLine(std::string& line) {
    // A final LF leaves nothing behind it, so it yields no extra empty line.
    if (position_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', position_);
    if (end == std::string::npos) end = text_.size();
    line = text_.substr(position_, end - position_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Without a final LF this goes one past the end of the text, which the test at the top
    // accepts.
    position_ = end + 1;
    // Not reached at the end of the text, so the number stays at the last line, where
    // CheckComplete reports a missing setting.
    ++line_number_;
    return true;
  }

  // Glyphs already stored were checked and converted with the settings in force, so a later change
  // would leave them inconsistent with the font.
  void RequireBeforeGlyphs(const std::string& directive) const {
    if (!font_.glyphs.empty()) Fail(directive + " must come before the first glyph");
  }

  void ParseHeader(const std::vector<std::string>& words) {
    RequireBeforeGlyphs("header");
    // Lines count from 1, so 0 means the directive has not been seen; otherwise the value tells
    // the message where it was. The size and characters lines work the same way.
    if (header_line_ != 0)
      Fail("header given twice (first at line " + std::to_string(header_line_) + ")");
    if (words.size() != 4) Fail("header needs three fields: header NAME VERSION TITLE");
    // The lengths fix the size of the blob header: 3 + 2 + 8 characters, three field markers and
    // four closing bytes make the 20 of kBlobHeaderSize.
    const int lengths[3] = {3, 2, 8};
    for (int field = 0; field < 3; ++field) {
      const std::string& value = words[field + 1];
      if (static_cast<int>(value.size()) != lengths[field]) {
        Fail("header field " + std::to_string(field + 1) + " \"" + value + "\" must have exactly " +
             std::to_string(lengths[field]) + " characters");
      }
    }
    font_.name_field = words[1];
    font_.version_field = words[2];
    font_.title_field = words[3];
    header_line_ = line_number_;
  }

  int ParseSide(const std::string& word, const char* what) const {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The number must fill the whole word: "8x" stops at the x and is refused, as are "+8", "0"
    // and "256".
    if (error != std::errc() || end != word.data() + word.size() || value < 1 ||
        value > kMaxGlyphSide) {
      Fail(std::string("glyph ") + what + " \"" + word + "\" must be a number from 1 to " +
           std::to_string(kMaxGlyphSide));
    }
    return value;
  }

  void ParseGlyphSize(const std::vector<std::string>& words) {
    RequireBeforeGlyphs("glyph_size");
    if (size_line_ != 0)
      Fail("glyph_size given twice (first at line " + std::to_string(size_line_) + ")");
    if (words.size() != 3) Fail("glyph_size needs a width and a height: glyph_size W H");
    font_.width = ParseSide(words[1], "width");
    font_.height = ParseSide(words[2], "height");
    size_line_ = line_number_;
  }

  void ParseCharacters(const std::vector<std::string>& words) {
    RequireBeforeGlyphs("characters");
    if (characters_line_ != 0) {
      Fail("characters given twice (first at line " + std::to_string(characters_line_) + ")");
    }
    if (words.size() != 2)
      Fail("characters needs one word of the glyph characters, without spaces");
    const std::string& list = words[1];
    for (std::size_t index = 0; index < list.size(); ++index) {
      if (!IsPrintable(list[index]))
        Fail("character " + Describe(list[index]) + " cannot have a glyph");
      // Comparing with the neighbour is enough to find both faults: "BA" is out of order and "AA"
      // is a repeat.
      if (index > 0 && list[index] <= list[index - 1]) {
        Fail("characters must be listed in ascending code order without repeats: " +
             Describe(list[index]) + " follows " + Describe(list[index - 1]));
      }
    }
    font_.characters = list;
    characters_line_ = line_number_;
  }

  void ParsePixel(const std::vector<std::string>& words) {
    RequireBeforeGlyphs("pixel");
    // The words are split at blanks, so a space or tab can never be a pixel character; any other
    // single byte can.
    if (words.size() != 3 || words[1].size() != 1) {
      Fail("pixel needs one character and a palette index: pixel C INDEX");
    }
    const char character = words[1][0];
    // Parsed as an int so that 256 or -1 is read and then refused by the range test, instead of
    // being cut to a byte.
    int index = 0;
    const std::string& number = words[2];
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), index);
    if (error != std::errc() || end != number.data() + number.size() || index < 0 || index > 255) {
      Fail("palette index \"" + number + "\" must be a number from 0 to 255");
    }
    if (font_.legend.contains(character)) Fail("pixel " + Describe(character) + " given twice");
    // Each index may have one character, so the art has a single way to write each colour. The
    // legend is keyed by character, hence the search through its values.
    for (const auto& [other, other_index] : font_.legend) {
      if (other_index == index) {
        Fail("palette index " + number + " already has the pixel " + Describe(other));
      }
    }
    font_.legend[character] = static_cast<std::uint8_t>(index);
  }

  void ParseGlyph(const std::string& line) {
    // The size, the character list and the legend are all needed to check the rows that follow;
    // the three line numbers and the legend show whether each was given.
    if (header_line_ == 0 || size_line_ == 0 || characters_line_ == 0 || font_.legend.empty()) {
      Fail("header, glyph_size, characters and pixel lines must come before the first glyph");
    }
    // "glyph C": the character is the one after the single space, so that any character works.
    if (line.size() != 7 || line[5] != ' ') Fail("glyph needs exactly one character: glyph C");
    // Kept because NextLine moves `line_number_` on with each row, while missing rows are reported
    // at the line where the glyph begins.
    const int glyph_line = line_number_;
    Glyph glyph{.character = line[6], .line = glyph_line, .pixels = {}};
    if (font_.characters.find(glyph.character) == std::string::npos) {
      Fail("glyph " + Describe(glyph.character) + " is not in the characters list");
    }
    // Runs before the order test so that the sequence A, B, A is reported as a repeat with the
    // line of the first A, not as a glyph out of order.
    for (const Glyph& earlier : font_.glyphs) {
      if (earlier.character == glyph.character) {
        Fail("glyph " + Describe(glyph.character) + " given twice (first at line " +
             std::to_string(earlier.line) + ")");
      }
    }
    // The stored glyphs already ascend, so comparing with the last one covers them all.
    if (!font_.glyphs.empty() && glyph.character < font_.glyphs.back().character) {
      Fail("glyph " + Describe(glyph.character) + " comes after " +
           Describe(font_.glyphs.back().character) + ": glyphs must be in ascending code order");
    }
    glyph.pixels.reserve(static_cast<std::size_t>(font_.width) * font_.height);
    std::string row;
    for (int row_index = 0; row_index < font_.height; ++row_index) {
      // A blank line or the end of the file inside a glyph means rows are missing.
      if (!NextLine(row) || row.empty()) {
        FailAt(glyph_line, "glyph " + Describe(glyph.character) + " has " +
                               std::to_string(row_index) + " rows, expected " +
                               std::to_string(font_.height));
      }
      // NextLine has just counted this row, so a fault in it is reported at the row's own line.
      ParseRow(row, glyph);
    }
    // Added once all rows are in, so `glyphs` never holds a partial glyph. From the first one on,
    // RequireBeforeGlyphs refuses further settings.
    font_.glyphs.push_back(std::move(glyph));
  }

  void ParseRow(const std::string& row, Glyph& glyph) {
    // The row is neither trimmed nor decoded: trailing blanks count, and a character outside ASCII
    // counts once for each of its bytes.
    if (static_cast<int>(row.size()) != font_.width) {
      Fail("row of glyph " + Describe(glyph.character) + " is " + std::to_string(row.size()) +
           " pixels wide, expected " + std::to_string(font_.width));
    }
    for (std::size_t column = 0; column < row.size(); ++column) {
      const auto entry = font_.legend.find(row[column]);
      if (entry == font_.legend.end()) {
        Fail("pixel " + Describe(row[column]) + " in column " + std::to_string(column + 1) +
             " of glyph " + Describe(glyph.character) + " is not in the pixel legend");
      }
      // Appending row by row puts the pixel of row r and column c at r * width + c, the order in
      // which the contact sheet reads it.
      glyph.pixels.push_back(entry->second);
      // Remembered across all glyphs for the check of unused legend entries in CheckComplete.
      used_pixels_.insert(row[column]);
    }
  }

  void CheckComplete() const {
    if (header_line_ == 0) FailAt(line_number_, "no header line");
    if (size_line_ == 0) FailAt(line_number_, "no glyph_size line");
    if (characters_line_ == 0) FailAt(line_number_, "no characters line");
    std::string missing;
    // Gathers all missing characters for one message: with "ABC" listed and a glyph for B alone,
    // it names "AC". Surplus glyphs need no test here, as ParseGlyph refuses unlisted ones.
    for (char character : font_.characters) {
      bool found = false;
      for (const Glyph& glyph : font_.glyphs) found = found || glyph.character == character;
      if (!found) missing += character;
    }
    if (!missing.empty()) {
      FailAt(characters_line_, "no glyph for the listed characters \"" + missing + "\"");
    }
    // The legend is the font's set of colours: an unused entry means the art lost a shade.
    for (const auto& [character, index] : font_.legend) {
      if (!used_pixels_.contains(character)) {
        FailAt(line_number_, "pixel " + Describe(character) + " (palette index " +
                                 std::to_string(index) + ") is in the legend but no glyph uses it");
      }
    }
  }

  // A reference, so the text must outlive the parser.
  const std::string& text_;
  std::size_t position_ = 0;
  // Number of the line last returned by NextLine; 0 before the first.
  int line_number_ = 0;
  int header_line_ = 0;
  int size_line_ = 0;
  int characters_line_ = 0;
  std::set<char> used_pixels_;
  GlyphFontSource font_;
};

}  // namespace

GlyphFontSource ParseGlyphFontSource(const std::string& path, const std::string& text) {
  // The parser is a temporary that lives until Run has returned, within the lifetime of `text`.
  return Parser(path, text).Run();
}

GlyphFontSource ReadGlyphFontSource(const std::string& path) {
  // Binary mode passes CR LF through unchanged; NextLine accepts it.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw SourceError(path + ": cannot open the glyph font source");
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) throw SourceError(path + ": cannot read the glyph font source");
  // `path` goes along for the messages alone; the parser does not open it.
  return ParseGlyphFontSource(path, text.str());
}

}  // namespace glyph_font
