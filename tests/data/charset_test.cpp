// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the two 8x16 text fonts, the built-in CharSet8x16 and the virtual PC's ROM font, and
// of the build tools that refuse faulty sources for them.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "data/charset8x16.h"
#include "pc/rom_font/rom_font_8x16.h"
#include "tools/charset_compiler/charset_art.h"
#include "tools/cp437/code_page.h"
#include "tools/rom_font_builder/unifont_rom_font.h"

namespace {

using font8x16::Font;
using font8x16::PixelSet;

// Checks two fonts of 256 glyphs, each glyph 16 bytes with one byte a line, and the two tools that
// read font sources. Small helpers turn glyphs into pixel sets, counts and symmetry answers, and
// the TextFonts tests apply them to both fonts through kBothFonts. The tool tests work backwards:
// ArtLines or UnifontLines writes a finished font out as source text, a test may damage some
// lines, and the parsed result is compared with the original font or with the expected errors.
// CodeName labels glyphs in failure messages.
std::string CodeName(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", code);
  return text;
}

// A glyph's lines start at code * 16, so 41h occupies bytes 1040 to 1055.
bool IsBlank(const Font& font, int code) {
  for (int line = 0; line < 16; ++line)
    if (font[code * 16 + line] != 0) return false;
  return true;
}

// Returns the positions and not just a count, so that two glyphs can be compared for touching an
// edge at the very same lines.
std::set<int> LinesSetInColumn(const Font& font, int code, int column) {
  std::set<int> lines;
  for (int line = 0; line < 16; ++line)
    if (PixelSet(font, code, line, column)) lines.insert(line);
  return lines;
}

// The counterpart for the top and bottom edges. Column 0 is the leftmost pixel, the one ArtLines
// prints first.
std::set<int> ColumnsSetInLine(const Font& font, int code, int line) {
  std::set<int> columns;
  for (int column = 0; column < 8; ++column)
    if (PixelSet(font, code, line, column)) columns.insert(column);
  return columns;
}

// Holds a reference, so the font must outlive the entry; the name only serves failure messages.
struct NamedFont {
  const char* name;
  const Font& font;
};

const std::array<NamedFont, 2> kBothFonts = {{
    {"CharSet8x16", CharSet8x16},
    {"kRomFont8x16", pc::kRomFont8x16},
}};

// Code page 437 draws these exactly: a byte for lines 0-7 and one for lines 8-15.
struct FixedShape {
  int code;
  std::uint8_t upper_lines;
  std::uint8_t lower_lines;
};

// DCh, with 00h above and FFh below, is the lower half block; DDh, with F0h in all 16 lines, is
// the left half, four pixels wide.
constexpr std::array<FixedShape, 8> kFixedShapes = {{
    {0x00, 0x00, 0x00},
    {0x20, 0x00, 0x00},
    {0xFF, 0x00, 0x00},
    {0xDB, 0xFF, 0xFF},
    {0xDC, 0x00, 0xFF},
    {0xDF, 0xFF, 0x00},
    {0xDD, 0xF0, 0xF0},
    {0xDE, 0x0F, 0x0F},
}};

TEST(TextFonts, FixedShapesAreExact) {
  for (const NamedFont& named : kBothFonts) {
    for (const FixedShape& shape : kFixedShapes) {
      for (int line = 0; line < 16; ++line) {
        const int expected = line < 8 ? shape.upper_lines : shape.lower_lines;
        EXPECT_EQ(named.font[shape.code * 16 + line], expected)
            << named.name << " code " << CodeName(shape.code) << " line " << line;
      }
    }
  }
}

TEST(TextFonts, EveryCodeButTheThreeBlanksHasAPattern) {
  for (const NamedFont& named : kBothFonts) {
    for (int code = 0; code < 256; ++code) {
      const bool blank_by_definition = code == 0x00 || code == 0x20 || code == 0xFF;
      // Comparing the two booleans catches both faults: a missing pattern, and a stray pixel in
      // one of the three blanks.
      EXPECT_EQ(IsBlank(named.font, code), blank_by_definition)
          << named.name << " code " << CodeName(code);
    }
  }
}

// Arms of a box-drawing character: 0 none, 1 single line, 2 double line.
struct BoxArms {
  int code;
  int left, right, up, down;
};

// The table runs through B3h to DAh without a gap. For example, B5h has a double arm to the left,
// none to the right, and single arms up and down.
constexpr std::array<BoxArms, 40> kBoxDrawing = {{
    {0xB3, 0, 0, 1, 1}, {0xB4, 1, 0, 1, 1}, {0xB5, 2, 0, 1, 1}, {0xB6, 1, 0, 2, 2},
    {0xB7, 1, 0, 0, 2}, {0xB8, 2, 0, 0, 1}, {0xB9, 2, 0, 2, 2}, {0xBA, 0, 0, 2, 2},
    {0xBB, 2, 0, 0, 2}, {0xBC, 2, 0, 2, 0}, {0xBD, 1, 0, 2, 0}, {0xBE, 2, 0, 1, 0},
    {0xBF, 1, 0, 0, 1}, {0xC0, 0, 1, 1, 0}, {0xC1, 1, 1, 1, 0}, {0xC2, 1, 1, 0, 1},
    {0xC3, 0, 1, 1, 1}, {0xC4, 1, 1, 0, 0}, {0xC5, 1, 1, 1, 1}, {0xC6, 0, 2, 1, 1},
    {0xC7, 0, 1, 2, 2}, {0xC8, 0, 2, 2, 0}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 2, 2, 0},
    {0xCB, 2, 2, 0, 2}, {0xCC, 0, 2, 2, 2}, {0xCD, 2, 2, 0, 0}, {0xCE, 2, 2, 2, 2},
    {0xCF, 2, 2, 1, 0}, {0xD0, 1, 1, 2, 0}, {0xD1, 2, 2, 0, 1}, {0xD2, 1, 1, 0, 2},
    {0xD3, 0, 1, 2, 0}, {0xD4, 0, 2, 1, 0}, {0xD5, 0, 2, 0, 1}, {0xD6, 0, 1, 0, 2},
    {0xD7, 1, 1, 2, 2}, {0xD8, 2, 2, 1, 1}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
}};

// A line that leaves a cell must touch the cell's edge exactly where the straight line of its
// kind (the rows of ─ and ═, the columns of │ and ║) does, so that it meets its neighbour; and
// only codes C0h-DFh may reach the right edge, since only they get a repeated ninth column.
TEST(TextFonts, BoxDrawingJoinsAcrossCellsAndRows) {
  for (const NamedFont& named : kBothFonts) {
    const Font& font = named.font;
    // Indexed by the arm kind of BoxArms: nothing for 0, then the lines where C4h and CDh meet the
    // left edge. The references come from the font under test, so each font may place its lines
    // where it likes.
    const std::array<std::set<int>, 3> rows_of = {std::set<int>{}, LinesSetInColumn(font, 0xC4, 0),
                                                  LinesSetInColumn(font, 0xCD, 0)};
    // Likewise for vertical arms, taken from the top line of B3h and BAh.
    const std::array<std::set<int>, 3> columns_of = {
        std::set<int>{}, ColumnsSetInLine(font, 0xB3, 0), ColumnsSetInLine(font, 0xBA, 0)};
    // These checks guard the references themselves. If the single line were missing, the
    // comparisons below would expect empty edges and prove little, so a failure here ends the
    // test.
    ASSERT_FALSE(rows_of[1].empty()) << named.name;
    ASSERT_EQ(rows_of[2].size(), 2 * rows_of[1].size()) << named.name;
    ASSERT_EQ(columns_of[2].size(), 2 * columns_of[1].size()) << named.name;
    for (const BoxArms& box : kBoxDrawing) {
      SCOPED_TRACE(std::string(named.name) + " code " + CodeName(box.code));
      // The sets must be equal, so an arm of kind 0 demands an edge without a pixel: C0h has no
      // left arm and must leave column 0 clear.
      EXPECT_EQ(LinesSetInColumn(font, box.code, 0), rows_of[box.left]);
      EXPECT_EQ(LinesSetInColumn(font, box.code, 7), rows_of[box.right]);
      EXPECT_EQ(ColumnsSetInLine(font, box.code, 0), columns_of[box.up]);
      EXPECT_EQ(ColumnsSetInLine(font, box.code, 15), columns_of[box.down]);
      // Reads as "a right arm implies a repeated column". B3h passes at once because it has none;
      // C4h has one and must be among the repeated codes.
      EXPECT_TRUE(box.right == 0 || font8x16::RepeatsLastColumn(box.code));
    }
  }
}

// Exclusive or leaves a 1 where the fonts disagree. The cast is needed because the operands are
// promoted to int, and std::popcount takes only unsigned types.
int DifferingPixels(const Font& a, const Font& b, int code) {
  int count = 0;
  for (int line = 0; line < 16; ++line)
    count += std::popcount(static_cast<unsigned>(a[code * 16 + line] ^ b[code * 16 + line]));
  return count;
}

// Counts the union of both patterns. Measuring differences against it, not against all 128 pixels,
// keeps a thin glyph from passing as similar merely because most of its cell is empty in both
// fonts.
int PixelsSetInEither(const Font& a, const Font& b, int code) {
  int count = 0;
  for (int line = 0; line < 16; ++line)
    count += std::popcount(static_cast<unsigned>(a[code * 16 + line] | b[code * 16 + line]));
  return count;
}

// The built-in set is a design of its own, not the standard font: apart from the fixed shapes
// and a few near-solid symbols, a pattern differs from the ROM's in a third of its pixels or more.
TEST(CharSet8x16, DiffersSubstantiallyFromTheRomFont) {
  int clearly_different = 0;
  // Multiplying by 3 avoids a rounded division: with 30 pixels in the union, 10 must differ. A
  // code blank in both fonts compares 0 with 0 and counts as different.
  for (int code = 0; code < 256; ++code)
    if (3 * DifferingPixels(CharSet8x16, pc::kRomFont8x16, code) >=
        PixelsSetInEither(CharSet8x16, pc::kRomFont8x16, code))
      ++clearly_different;
  // Leaves room for 16 codes that may look alike.
  EXPECT_GE(clearly_different, 240);
}

TEST(CharSet8x16, CharsetBinHoldsTheArray) {
  std::ifstream file(VORNASK_CHARSET_BIN, std::ios::binary);
  ASSERT_TRUE(file) << VORNASK_CHARSET_BIN;
  // The empty braces stand for the end-of-stream iterator, so the vector takes the whole file.
  // Binary mode keeps bytes from being translated as line ends.
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
  // An assertion, since the loop below indexes the array with the file's length.
  ASSERT_EQ(bytes.size(), CharSet8x16.size());
  // The file's bytes are cast to unsigned before comparing, because where char is signed FFh would
  // read as -1 and never equal 255.
  for (size_t at = 0; at < bytes.size(); ++at)
    ASSERT_EQ(static_cast<std::uint8_t>(bytes[at]), CharSet8x16[at]) << "byte " << at;
}

// Compares column 0 with 7, 1 with 6 and so on, so the axis lies between columns 3 and 4. A line
// of 18h passes; 10h does not.
bool MirrorSymmetric(const Font& font, int code) {
  for (int line = 0; line < 16; ++line)
    for (int column = 0; column < 8; ++column)
      if (PixelSet(font, code, line, column) != PixelSet(font, code, line, 7 - column))
        return false;
  return true;
}

// Letters and digits come from the right Unifont code points: all distinct, and those that are
// symmetric in the standard font's design are symmetric here.
TEST(RomFont8x16, LettersAndDigitsLookRight) {
  // One set serves all three groups, so look-alikes from different groups, such as the letter O
  // and the digit 0, must differ too.
  std::set<std::vector<std::uint8_t>> seen;
  for (const char* group :
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789"}) {
    for (const char* letter = group; *letter != '\0'; ++letter) {
      // These characters have the same codes in ASCII and code page 437, so the letter indexes the
      // font directly: 'A' is 65 and starts at byte 1040.
      const auto pattern = pc::kRomFont8x16.begin() + *letter * 16;
      EXPECT_TRUE(seen.insert(std::vector<std::uint8_t>(pattern, pattern + 16)).second)
          << *letter << " repeats another pattern";
    }
  }
  for (char letter : std::string("AHMOX"))
    EXPECT_TRUE(MirrorSymmetric(pc::kRomFont8x16, letter)) << letter;
  // A counter-example, showing that the symmetry check can also say no.
  EXPECT_FALSE(MirrorSymmetric(pc::kRomFont8x16, 'R'));
}

// Writes a font back as text art, in the layout charset_compiler reads: a header and 16 rows a
// glyph, one blank line after each, so glyph k's header is line 18k + 1.
std::vector<std::string> ArtLines(const Font& font) {
  std::vector<std::string> lines;
  char header[32];
  for (int code = 0; code < 256; ++code) {
    // Gives headers such as "41 U+0041": the code, then its Unicode code point from the code page
    // table.
    std::snprintf(header, sizeof header, "%02X U+%04X", code,
                  static_cast<unsigned>(cp437::CodePointFor(static_cast<std::uint8_t>(code))));
    lines.push_back(header);
    for (int line = 0; line < 16; ++line) {
      std::string row;
      for (int column = 0; column < 8; ++column)
        row += PixelSet(font, code, line, column) ? '#' : '.';
      lines.push_back(row);
    }
    lines.push_back("");
  }
  return lines;
}

// Ends each line with a newline, the last included, so entry n of the vector is line n + 1 of the
// text.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

int HeaderLine(int code) {
  return 18 * code + 1;
}

TEST(CharsetArtParser, ReadsBackTheBuiltInSet) {
  const font8x16::CharsetArt art =
      font8x16::ParseCharsetArt(Joined(ArtLines(CharSet8x16)), "set.txt");
  // errors.front() is evaluated only when the expectation fails, and then the list has an entry.
  EXPECT_TRUE(art.errors.empty()) << art.errors.front();
  EXPECT_EQ(art.font, CharSet8x16);
}

// The damaged line and the reported line are separate because they can differ: a hole in the full
// block is made in row 4 but reported at the glyph's header.
struct BrokenArt {
  const char* fault;
  int line;  // 1-based line to replace, or to erase when `replacement` is null
  const char* replacement;
  int error_line;
  const char* expected_message;
};

TEST(CharsetArtParser, RefusesFaultsWithFileAndLine) {
  // For the missing row, row 15 is erased, so the blank line after the glyph moves up to its
  // number, and that is where the error is expected. The expected messages may be just a part of
  // the full text, as with "glyph 42h row 0".
  const std::array<BrokenArt, 8> cases = {{
      {"short row", HeaderLine(0x41) + 3, "###.", HeaderLine(0x41) + 3,
       "glyph 41h row 2: expected 8 pixels of '#' (set) or '.' (clear), found \"###.\""},
      {"stray character", HeaderLine(0x42) + 1, "#x######", HeaderLine(0x42) + 1,
       "glyph 42h row 0: expected 8 pixels"},
      {"missing row", HeaderLine(0x43) + 16, nullptr, HeaderLine(0x43) + 16,
       "glyph 43h has 15 of 16 rows"},
      {"codes out of order", HeaderLine(0x44), "45 U+0045", HeaderLine(0x44),
       "glyph 45h out of order: expected 44h"},
      {"wrong look-alike", HeaderLine(0x46), "46 U+0047", HeaderLine(0x46),
       "glyph 46h is U+0046 in code page 437, not U+0047"},
      {"look-alike character differs", HeaderLine(0x46), "46 U+0046 G", HeaderLine(0x46),
       "glyph 46h: the character after U+0046 must be that one character"},
      {"full block with a hole", HeaderLine(0xDB) + 5, "####.###", HeaderLine(0xDB),
       "glyph DBh must be the full block, every pixel set; row 4 differs"},
      {"no-break space drawn", HeaderLine(0xFF) + 8, "...#....", HeaderLine(0xFF),
       "glyph FFh must be blank (no-break space); row 7 differs"},
  }};
  for (const BrokenArt& broken : cases) {
    // A fresh copy for each case, so one fault never carries over into the next.
    std::vector<std::string> lines = ArtLines(CharSet8x16);
    if (broken.replacement)
      lines[broken.line - 1] = broken.replacement;
    else
      lines.erase(lines.begin() + broken.line - 1);
    const font8x16::CharsetArt art = font8x16::ParseCharsetArt(Joined(lines), "set.txt");
    // Stops before front() is called on an empty list. Only the first error is compared; later
    // ones are left open.
    ASSERT_FALSE(art.errors.empty()) << broken.fault;
    const std::string expected_start = "set.txt:" + std::to_string(broken.error_line) + ": ";
    // rfind with position 0 can match only at the very start, so this tests for the prefix
    // "set.txt:line: ".
    EXPECT_EQ(art.errors.front().rfind(expected_start, 0), 0u)
        << broken.fault << ": " << art.errors.front();
    EXPECT_NE(art.errors.front().find(broken.expected_message), std::string::npos)
        << broken.fault << ": " << art.errors.front();
  }
}

TEST(CharsetArtParser, CountsGlyphs) {
  std::vector<std::string> lines = ArtLines(CharSet8x16);
  // Keeps the 4590 lines before the header of FFh, which are 255 complete glyphs of 18 lines. No
  // glyph is cut, so the count is the only error expected.
  lines.resize(HeaderLine(0xFF) - 1);
  const font8x16::CharsetArt art = font8x16::ParseCharsetArt(Joined(lines), "set.txt");
  ASSERT_EQ(art.errors.size(), 1u);
  EXPECT_NE(art.errors.front().find("found 255 glyphs; the set needs exactly 256"),
            std::string::npos)
      << art.errors.front();
}

// Unifont lines for every code point the ROM font takes, from the generated font itself.
std::vector<std::string> UnifontLines(const Font& font) {
  std::vector<std::string> lines;
  char text[48];
  for (int code = 0; code < 256; ++code) {
    // The three blanks get no line, which leaves 253. The tests thereby also show that the builder
    // needs no source for them.
    if (code == 0x00 || code == 0x20 || code == 0xFF) continue;
    std::string line;
    std::snprintf(text, sizeof text, "%04X:",
                  static_cast<unsigned>(cp437::CodePointFor(static_cast<std::uint8_t>(code))));
    line = text;
    for (int row = 0; row < 16; ++row) {
      std::snprintf(text, sizeof text, "%02X", font[code * 16 + row]);
      line += text;
    }
    lines.push_back(line);
  }
  return lines;
}

// A round trip: the ROM font is written as hex lines and must come back identical. The extra first
// line has 64 digits, the double-width form, and would be refused if its code point were used.
TEST(UnifontRomFont, BuildsTheCodePageFromHexLines) {
  std::vector<std::string> lines = UnifontLines(pc::kRomFont8x16);
  lines.insert(lines.begin(), "0000:" + std::string(64, 'F'));  // never looked up: 00h is blank
  const font8x16::RomFont rom = font8x16::BuildRomFontFromUnifont(Joined(lines), "u.hex");
  EXPECT_TRUE(rom.errors.empty()) << rom.errors.front();
  EXPECT_EQ(rom.font, pc::kRomFont8x16);
}

TEST(UnifontRomFont, RefusesWideMalformedAndMissingGlyphs) {
  std::vector<std::string> lines = UnifontLines(pc::kRomFont8x16);
  lines[0] = "263A:" + std::string(64, '0');  // 01h ☺ double width
  lines[1] = "263B:" + std::string(31, '0');  // 02h ☻ one digit short
  lines.erase(lines.begin() + 2);             // 03h ♥ missing
  const font8x16::RomFont rom = font8x16::BuildRomFontFromUnifont(Joined(lines), "u.hex");
  // One run must report all three faults instead of stopping at the first. The assertion also
  // protects the indexing below.
  ASSERT_EQ(rom.errors.size(), 3u);
  EXPECT_EQ(rom.errors[0],
            "u.hex:1: U+263A (code page 437 code 01h) is 16 columns wide; the ROM font needs "
            "8-column glyphs");
  EXPECT_EQ(rom.errors[1], "u.hex:2: U+263B (code page 437 code 02h) is not 32 hex digits");
  // A missing glyph has no line to point at, so this message names only the file.
  EXPECT_EQ(rom.errors[2], "u.hex: no glyph for U+2665 (code page 437 code 03h)");
}

}  // namespace
