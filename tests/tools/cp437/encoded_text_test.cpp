// SPDX-License-Identifier: GPL-2.0-or-later
// Tests the UTF-8 to code page 437 encoding the data tools share: the glyph table, the lines it
// makes, and the place and wording of each fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/cp437/code_page.h"
#include "tools/cp437/encoded_text.h"

namespace {

// These tests hold the glyph table and the encoder built on it to exact results: bytes, split
// lines, and fault messages with line and column. The table is tried in both directions, then
// EncodeText gets short literals and a width limit. This round trip starts at 1, so byte 0 is not
// covered.
TEST(CodePage437, EveryGlyphMapsBackToItsOwnByte) {
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = cp437::CodePointFor(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(cp437::ByteFor(glyph), byte) << "byte " << byte;
  }
}

TEST(CodePage437, BlockAndBoxCharactersHaveTheirBytes) {
  const std::pair<char32_t, int> cases[] = {
      {U'█', 0xDB}, {U'▄', 0xDC}, {U'▌', 0xDD}, {U'▐', 0xDE}, {U'▀', 0xDF}, {U'░', 0xB0},
      {U'═', 0xCD}, {U'╔', 0xC9}, {U'─', 0xC4}, {U'·', 0xFA}, {U'é', 0x82}, {U'☺', 0x01},
  };
  for (const auto& [glyph, byte] : cases) {
    EXPECT_EQ(cp437::ByteFor(glyph), byte) << "U+" << std::hex << static_cast<int>(glyph);
  }
  // A tab has no byte although 09h exists, because code 09h stands for the glyph ○ and not for the
  // control character.
  EXPECT_EQ(cp437::ByteFor(U'✓'), std::nullopt);
  EXPECT_EQ(cp437::ByteFor(U'\t'), std::nullopt);
}

TEST(EncodedText, SplitsLinesAndSkipsTheHeaderComment) {
  // The two leading # lines go, the CR before LF goes, and "#kept" stays because text has already
  // begun. "last" counts without a newline.
  const cp437::EncodedText text = cp437::EncodeText(
      "# what the file is\n# and where it goes\n\xE2\x96\x88 \xE2\x95\x90\r\n\n#kept\nlast", 79);
  EXPECT_TRUE(text.errors.empty());
  const std::vector<std::string> expected = {"\xDB \xCD", "", "#kept", "last"};
  EXPECT_EQ(text.lines, expected);
  EXPECT_TRUE(cp437::EncodeText("", 79).lines.empty());
  // A final newline ends the line and does not open an empty second one.
  EXPECT_EQ(cp437::EncodeText("a\n", 79).lines.size(), 1u);
}

// Columns count characters, not bytes: é takes two bytes, yet the bad byte after it is at column
// 2. Skipped header lines still count as lines.
TEST(EncodedText, ReportsEachFaultAtItsLineAndColumn) {
  struct Case {
    const char* utf8;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"ok\nab\xE2\x9C\x93", {"2:3: U+2713 has no code page 437 character"}},
      {"# header\n\tx", {"2:1: control character U+0009; write the glyph it should show instead"}},
      {"a\rb", {"1:2: control character U+000D; write the glyph it should show instead"}},
      {"\xC3\xA9\xFF", {"1:2: bytes that are not UTF-8"}},
      {"\xE2\x99\xAA",
       {"1:1: U+266A would be byte 0Dh, which ends a line of a code page 437 text"}},
      {"x\xE2\x97\x99",
       {"1:2: U+25D9 would be byte 0Ah, which ends a line of a code page 437 text"}},
      {"\xE2\x86\x92", {"1:1: U+2192 would be byte 1Ah, which ends a code page 437 text"}},
      {"\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\n12345",
       {"2:5: line has 5 characters; at most 4 fit"}},
      {"\xE2\x9C\x93\n\xE2\x9C\x93",
       {"1:1: U+2713 has no code page 437 character",
        "2:1: U+2713 has no code page 437 character"}},
  };
  for (const Case& fault : cases) {
    SCOPED_TRACE(fault.utf8);
    EXPECT_EQ(cp437::EncodeText(fault.utf8, 4).errors, fault.errors);
  }
}

}  // namespace
