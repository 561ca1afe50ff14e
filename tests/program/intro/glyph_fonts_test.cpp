// SPDX-License-Identifier: GPL-2.0-or-later
// Loading the built-in glyph fonts, drawing texts with them and releasing them.
#include "program/intro/glyph_fonts.h"

#include "data/message_font.h"
#include "data/title_font.h"
#include "program/display/mode256.h"
#include "tests/program/sequence/program_fixture.h"

namespace {

class GlyphFontsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SetMode256();
  }
  // The table starts at the space, code 32, so 'A' (65) is entry 33. The cast keeps codes above
  // 127 from becoming negative indices where char is signed.
  const GlyphInfo& Info(char code) { return GlyphTable[static_cast<std::uint8_t>(code) - 32]; }
  int LoadedCount() {
    return static_cast<int>(std::count_if(GlyphTable.begin(), GlyphTable.end(),
                                          [](const GlyphInfo& info) { return info.loaded == 1; }));
  }
  // True when glyph `code` stands with its top-left pixel at (x, y).
  bool GlyphDrawnAt(char code, int x, int y) {
    const GlyphInfo& info = Info(code);
    const std::uint8_t* bitmap = GlyphBitmaps[static_cast<std::uint8_t>(code) - 32];
    for (int row = 0; row < info.height; ++row) {
      for (int column = 0; column < info.width; ++column) {
        const std::uint8_t pixel = bitmap[row * info.width + column];
        // Only non-zero pixels are compared, since zero is transparent. A glyph without any, or
        // one of width 0, therefore counts as drawn anywhere.
        if (pixel != 0 &&
            VideoByte(static_cast<std::uint32_t>((y + row) * 256 + x + column)) != pixel)
          return false;
      }
    }
    return true;
  }
};

TEST_F(GlyphFontsTest, TitleFontLoadsItsGlyphsAndABlankSpaceAsLargeAsA) {
  LoadGlyphFont(TitleFont);
  EXPECT_EQ(LoadedCount(), 47);
  EXPECT_EQ(Info(' ').width, 15);
  EXPECT_EQ(Info(' ').height, 35);
  const std::uint8_t* space = GlyphBitmaps[0];
  EXPECT_TRUE(std::all_of(space, space + 15 * 35, [](std::uint8_t pixel) { return pixel == 0; }));
  // Each of the 47 bitmaps takes 15 x 35 = 525 bytes, 24675 in all.
  EXPECT_EQ(machine_->FindComponent<pc::Dos>()->heap_bytes_in_use(), 47u * 15 * 35);
  FreeGlyphs();
  FreeGlyphs();  // a second call finds nothing to release
  EXPECT_EQ(LoadedCount(), 0);
  EXPECT_EQ(machine_->FindComponent<pc::Dos>()->heap_bytes_in_use(), 0u);
  EXPECT_EQ(Info('A').width, 15);  // sizes stay after the release
}

TEST_F(GlyphFontsTest, TitleTextPlacesItsLettersFromX62) {
  LoadGlyphFont(TitleFont);
  // Each title character moves the pen by 15 + 1 columns, so the two leading spaces take it from
  // 30 to 62.
  DrawText(30, 10, "  VORNASK ");
  const std::string letters = "VORNASK";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    EXPECT_TRUE(GlyphDrawnAt(letters[i], 62 + 16 * static_cast<int>(i), 10)) << letters[i];
  }
  for (std::uint32_t offset = 0; offset < 0x10000; ++offset) {
    const int x = static_cast<int>(offset % 256);
    const int y = static_cast<int>(offset / 256);
    if (VideoByte(offset) != 0) {
      // The K, seventh letter, starts at 62 + 6 x 16 = 158 and ends at column 172; 35 rows from
      // row 10 end at row 44. A pixel elsewhere would come from a space or a misplaced letter.
      ASSERT_TRUE(y >= 10 && y <= 44 && x >= 62 && x <= 172) << x << "," << y;
    }
  }
}

TEST_F(GlyphFontsTest, MessageFontAloneHasNoDigitsAndDropsCharactersOutsideTheTable) {
  LoadGlyphFont(TitleFont);
  FreeGlyphs();
  // Releasing the glyphs keeps their sizes, so the table is emptied by hand; otherwise widths from
  // the title font would still show below.
  GlyphTable = {};
  LoadGlyphFont(MessageFont);
  EXPECT_EQ(LoadedCount(), 34);
  EXPECT_EQ(Info('0').width, 0);
  DrawText(0, 0, "10");    // digits move the pen by 1 each and draw nothing
  DrawText(0, 0, "abc~");  // lower case and codes above 93 are dropped
  for (std::uint32_t offset = 0; offset < 0x10000; ++offset)
    ASSERT_EQ(VideoByte(offset), 0) << offset;
  // The digit has width 0 but still takes the one-column gap, which puts the A at x = 1.
  DrawText(0, 100, "1A");
  EXPECT_TRUE(GlyphDrawnAt('A', 1, 100));
  FreeGlyphs();
}

TEST_F(GlyphFontsTest, TransparentPixelsLeaveTheScreenAlone) {
  LoadGlyphFont(MessageFont);
  // A non-zero background tells a skipped pixel from one written as 0; on a black screen both
  // would look the same.
  machine_->memory().Fill(0xA0000, 0x10000, 0x33);
  DrawGlyph(40, 40, 'O');
  const GlyphInfo& info = Info('O');
  const std::uint8_t* bitmap = GlyphBitmaps['O' - 32];
  for (int row = 0; row < info.height; ++row) {
    for (int column = 0; column < info.width; ++column) {
      const std::uint8_t pixel = bitmap[row * info.width + column];
      EXPECT_EQ(VideoByte(static_cast<std::uint32_t>((40 + row) * 256 + 40 + column)),
                pixel == 0 ? 0x33 : pixel);
    }
  }
  FreeGlyphs();
}

TEST_F(GlyphFontsTest, ASpaceBeforeACharacterWithoutAnEntryMovesByItsOwnWidth) {
  LoadGlyphFont(MessageFont);
  // The space and the '~' together move the pen by 17. Code 126 has no table entry, so the space
  // cannot take its step from the character after it.
  DrawText(0, 0, " ~A");
  EXPECT_TRUE(GlyphDrawnAt('A', 17, 0));
  FreeGlyphs();
}

}  // namespace
