// SPDX-License-Identifier: GPL-2.0-or-later
// The picture as the beam draws it: latch points, colours changed between scan lines, text cells
// with the ninth-column rule, cursor and blink, and 256-colour addressing, doubling and panning.
#include <algorithm>
#include <functional>

#include "tests/pc/vga/vga_fixture.h"

namespace pc::testing {
namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

class PictureTest : public VgaFixture {
 protected:
  static std::uint32_t Pixel(const Frame& frame, int x, int y) {
    return frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
  }
  void Store(std::uint32_t linear, std::uint8_t value) { machine_.memory().Write(linear, value); }

  // Mode 13h with colour 1 red, colour 2 green, and every pixel of row y colour 1 + (y & 1).
  void SetUpStripedMode13h() {
    LoadRegisterSet(kMode13Registers);
    SetDacEntry(1, 63, 0, 0);
    SetDacEntry(2, 0, 63, 0);
    for (std::uint32_t offset = 0; offset < 64000; ++offset) {
      Store(0xA0000 + offset, static_cast<std::uint8_t>(1 + (offset / 320) % 2));
    }
    RunToNextFrame();
  }

  // Mode 3, colour 7 white, colour 0 black, a font whose pattern byte for scan line s of
  // character c is `pattern(c, s)`.
  template <class Pattern>
  void SetUpText(Pattern pattern) {
    LoadRegisterSet(kMode03Registers);
    SetDacEntry(7, 63, 63, 63);
    for (int code = 0; code < 256; ++code) {
      for (int line = 0; line < 32; ++line) {
        vga_->WritePlaneByte(2, static_cast<std::uint32_t>(code * 32 + line), pattern(code, line));
      }
    }
    for (std::uint32_t cell = 0; cell < 2000; ++cell) {
      Store(0xB8000 + 2 * cell, 0x00);
      Store(0xB8000 + 2 * cell + 1, 0x07);
    }
    WriteCrtc(0x0A, 0x20);  // no cursor unless a test asks for one
    RunToNextFrame();
  }
  void PutCell(int row, int column, std::uint8_t code, std::uint8_t attribute) {
    const std::uint32_t offset = static_cast<std::uint32_t>(row * 160 + column * 2);
    Store(0xB8000 + offset, code);
    Store(0xB8000 + offset + 1, attribute);
  }
  // Runs frames until one numbered `phase` modulo 32 is finished, and returns it.
  const Frame& NextFrameInPhase(std::uint64_t phase) {
    while (NextFrame().number % 32 != phase) {
    }
    return vga_->last_frame();
  }
};

TEST_F(PictureTest, StartAddressIsTakenAtTheStartOfTheVerticalRetrace) {
  SetUpStripedMode13h();
  // Written during the display: this frame still starts at row 0, the next one at row 1.
  machine_.AdvanceTo(DotTime(100));
  WriteCrtc(0x0C, 0x00);
  WriteCrtc(0x0D, 80);
  EXPECT_EQ(Pixel(FinishFrame(), 0, 0), kRed);
  EXPECT_EQ(Pixel(NextFrame(), 0, 0), kGreen);
  // Written after the retrace began: only the frame after the next one moves.
  machine_.AdvanceTo(DotTime(413));
  WriteCrtc(0x0D, 0);
  EXPECT_EQ(Pixel(NextFrame(), 0, 0), kGreen);
  EXPECT_EQ(Pixel(NextFrame(), 0, 0), kRed);
}

TEST_F(PictureTest, PaletteWrittenInAHorizontalBlankingShowsFromTheNextLineOnly) {
  LoadRegisterSet(kMode13Registers);
  SetDacEntry(1, 63, 0, 0);
  for (std::uint32_t offset = 0; offset < 64000; ++offset) Store(0xA0000 + offset, 1);
  RunToNextFrame();
  const int line = 150;
  const int display_dots = vga_->frame_timing().display_dots();
  // Index, red and green while line 150 is shown; blue in the blanking after it.
  machine_.AdvanceTo(DotTime(line, 10));
  machine_.Out(0x3C8, 1);
  machine_.Out(0x3C9, 0);
  machine_.Out(0x3C9, 63);
  machine_.AdvanceTo(DotTime(line, display_dots));
  machine_.Out(0x3C9, 0);
  // And back to red in the blanking after line 151.
  machine_.AdvanceTo(DotTime(line + 1, display_dots));
  SetDacEntry(1, 63, 0, 0);
  const Frame& frame = FinishFrame();
  EXPECT_EQ(Pixel(frame, 0, line), kRed);
  EXPECT_EQ(Pixel(frame, 639, line), kRed);
  EXPECT_EQ(Pixel(frame, 0, line + 1), kGreen);
  EXPECT_EQ(Pixel(frame, 639, line + 1), kGreen);
  EXPECT_EQ(Pixel(frame, 0, line + 2), kRed);
}

TEST_F(PictureTest, StoreDuringTheDisplayShowsOnTheLinesBegunAfterIt) {
  SetUpStripedMode13h();
  SetDacEntry(3, 63, 63, 63);
  // Line 150 is the first of row 75's two; rows 50 and 100 lie above and below it.
  machine_.AdvanceTo(DotTime(150, 10));
  for (const std::uint32_t row : {50u, 75u, 100u}) Store(0xA0000 + row * 320, 3);
  const Frame& frame = FinishFrame();
  EXPECT_NE(Pixel(frame, 0, 100), kWhite);
  EXPECT_NE(Pixel(frame, 0, 150), kWhite);
  EXPECT_EQ(Pixel(frame, 0, 151), kWhite);
  EXPECT_EQ(Pixel(frame, 0, 200), kWhite);
  EXPECT_EQ(Pixel(NextFrame(), 0, 100), kWhite);
}

TEST_F(PictureTest, TextStoredDuringACharacterRowShowsOnItsScanLinesBegunAfterIt) {
  SetUpText([](int code, int) -> std::uint8_t { return code == 0x41 ? 0xFF : 0x00; });
  machine_.AdvanceTo(DotTime(5, 10));
  PutCell(0, 0, 0x41, 0x07);
  const Frame& frame = FinishFrame();
  EXPECT_EQ(Pixel(frame, 0, 5), kBlack);
  EXPECT_EQ(Pixel(frame, 0, 6), kWhite);
  EXPECT_EQ(Pixel(frame, 0, 15), kWhite);
}

TEST_F(PictureTest, FrameMarksTheRowsThatMayDifferFromTheFrameBefore) {
  SetUpText([](int code, int) { return static_cast<std::uint8_t>(code); });
  NextFrame();
  const Frame& still = NextFrame();
  ASSERT_EQ(still.rows_changed.size(), 400u);
  EXPECT_EQ(std::count(still.rows_changed.begin(), still.rows_changed.end(), 1), 0);

  // A character in text row 3 changes its scan lines 48-63; a colour every row shows, all rows;
  // a colour outside the 16 of text, none.
  PutCell(3, 10, 0x41, 0x07);
  const Frame& one_row = NextFrame();
  for (int y = 0; y < 400; ++y) EXPECT_EQ(one_row.rows_changed[y], y / 16 == 3 ? 1 : 0) << y;
  SetDacEntry(0, 10, 10, 10);
  const Frame& recoloured = NextFrame();
  EXPECT_EQ(std::count(recoloured.rows_changed.begin(), recoloured.rows_changed.end(), 1), 400);
  EXPECT_EQ(Pixel(recoloured, 0, 0), 0x282828u);
  const std::vector<std::uint32_t> before = recoloured.pixels;
  SetDacEntry(100, 63, 0, 0);  // none of the 16 text colours
  const Frame& unused_colour = NextFrame();
  EXPECT_EQ(std::count(unused_colour.rows_changed.begin(), unused_colour.rows_changed.end(), 1), 0);
  EXPECT_EQ(unused_colour.pixels, before);

  // A frame of another size: every row.
  LoadRegisterSet(kMode13Registers);
  const Frame& resized = NextFrame();
  EXPECT_EQ(std::count(resized.rows_changed.begin(), resized.rows_changed.end(), 1),
            resized.height);
}

TEST_F(PictureTest, AFontChangedOrMovedShowsOnTheNextFrame) {
  SetUpText([](int, int) -> std::uint8_t { return 0x80; });  // the first column of every cell
  SetDacEntry(63, 63, 63, 63);                               // colour 15 white as well
  PutCell(0, 0, 0x41, 0x07);
  PutCell(0, 1, 0x41, 0x0F);  // attribute bit 3: map A, the same as B so far
  EXPECT_EQ(Pixel(NextFrame(), 9, 5), kWhite);
  // A pattern byte rewritten: scan line 5 of 41h.
  vga_->WritePlaneByte(2, 0x41 * 32 + 5, 0x40);
  const Frame& rewritten = NextFrame();
  EXPECT_EQ(Pixel(rewritten, 0, 5), kBlack);
  EXPECT_EQ(Pixel(rewritten, 1, 5), kWhite);
  EXPECT_EQ(Pixel(rewritten, 0, 4), kWhite);
  // Map A moved to 4000h, where the plane is empty: only the cell with bit 3 loses its dot,
  // until the pattern is written there.
  WriteIndexed(0x3C4, 0x03, 0x04);
  const Frame& moved = NextFrame();
  EXPECT_EQ(Pixel(moved, 0, 4), kWhite);
  EXPECT_EQ(Pixel(moved, 9, 4), kBlack);
  vga_->WritePlaneByte(2, 0x4000 + 0x41 * 32 + 4, 0xFF);
  const Frame& filled = NextFrame();
  for (int x = 9; x < 17; ++x) EXPECT_EQ(Pixel(filled, x, 4), kWhite) << x;
  // And map B's pattern, while the two maps differ.
  vga_->WritePlaneByte(2, 0x41 * 32 + 4, 0xFF);
  const Frame& map_b_filled = NextFrame();
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(map_b_filled, x, 4), kWhite) << x;
}

TEST_F(PictureTest, NinthColumnRepeatsTheEighthOnlyForLineGraphics) {
  SetUpText([](int, int) -> std::uint8_t { return 0x01; });  // only the eighth column set
  PutCell(0, 0, 0xC4, 0x07);
  PutCell(0, 1, 0x41, 0x07);
  PutCell(0, 2, 0xDF, 0x07);
  PutCell(0, 3, 0xE0, 0x07);
  const Frame& frame = NextFrame();
  ASSERT_EQ(frame.width, 720);
  EXPECT_EQ(Pixel(frame, 7, 0), kWhite);
  EXPECT_EQ(Pixel(frame, 8, 0), kWhite);       // C4h: line graphics
  EXPECT_EQ(Pixel(frame, 9 + 8, 0), kBlack);   // 41h: background
  EXPECT_EQ(Pixel(frame, 18 + 8, 0), kWhite);  // DFh: the last of the range
  EXPECT_EQ(Pixel(frame, 27 + 8, 0), kBlack);  // E0h: beyond it
  WriteAttribute(0x10, 0x08);                  // line graphics off
  EXPECT_EQ(Pixel(NextFrame(), 8, 0), kBlack);
  machine_.AdvanceTo(DotTime(200));
  WriteIndexed(0x3C4, 0x01, 0x01);  // 8-dot cells: the frame narrows to 640 from the next frame
  EXPECT_EQ(FinishFrame().width, 720);
  EXPECT_EQ(NextFrame().width, 640);
}

TEST_F(PictureTest, CursorCoversItsScanLinesAndHides) {
  SetUpText([](int, int) -> std::uint8_t { return 0x00; });
  PutCell(0, 2, 0x20, 0x07);
  WriteCrtc(0x0E, 0x00);
  WriteCrtc(0x0F, 0x02);
  WriteCrtc(0x0A, 0x0D);
  WriteCrtc(0x0B, 0x0E);
  const Frame& frame = NextFrameInPhase(0);
  for (int line = 0; line < 16; ++line) {
    const std::uint32_t expected = (line == 13 || line == 14) ? kWhite : kBlack;
    EXPECT_EQ(Pixel(frame, 18, line), expected) << "line " << line;
    EXPECT_EQ(Pixel(frame, 26, line), expected) << "line " << line;
  }
  EXPECT_EQ(Pixel(frame, 17, 13), kBlack);
  EXPECT_EQ(Pixel(frame, 27, 13), kBlack);
  // It blinks: off for frames 8-15 of every 16.
  EXPECT_EQ(Pixel(NextFrameInPhase(8), 18, 13), kBlack);
  EXPECT_EQ(Pixel(NextFrameInPhase(16), 18, 13), kWhite);
  // Bit 5 of the cursor start hides it.
  WriteCrtc(0x0A, 0x2D);
  EXPECT_EQ(Pixel(NextFrameInPhase(0), 18, 13), kBlack);
}

TEST_F(PictureTest, BlinkingCharactersShowForSixteenFramesOfThirtyTwo) {
  SetUpText([](int code, int) -> std::uint8_t { return code == 0 ? 0x00 : 0xFF; });
  PutCell(0, 0, 0x41, 0x87);  // blinking, white on black
  PutCell(0, 1, 0x41, 0x07);
  EXPECT_EQ(Pixel(NextFrameInPhase(0), 0, 0), kWhite);
  const Frame& hidden = NextFrameInPhase(16);
  EXPECT_EQ(Pixel(hidden, 0, 0), kBlack);
  EXPECT_EQ(Pixel(hidden, 9, 0), kWhite);
  // Without blink, bit 7 is background intensity: colour 8 here, DAC entry 38h.
  SetDacEntry(0x38, 0, 63, 0);
  WriteAttribute(0x10, 0x04);
  PutCell(0, 0, 0x00, 0x87);
  EXPECT_EQ(Pixel(NextFrame(), 0, 0), kGreen);
}

TEST_F(PictureTest, PresetRowScanAndStartAddressScrollByScanLines) {
  // Scan line s of every character shows s set dots from the left.
  SetUpText([](int, int line) { return static_cast<std::uint8_t>(0xFF00 >> std::min(line, 8)); });
  machine_.AdvanceTo(DotTime(100));
  WriteCrtc(0x08, 0x03);
  EXPECT_EQ(Pixel(FinishFrame(), 0, 0), kBlack);
  const Frame& scrolled = NextFrame();  // the preset takes effect with the next frame
  EXPECT_EQ(Pixel(scrolled, 2, 0), kWhite);
  EXPECT_EQ(Pixel(scrolled, 3, 0), kBlack);
  EXPECT_EQ(Pixel(scrolled, 0, 13), kBlack);  // the next row's scan line 0
}

TEST_F(PictureTest, Mode256x256ShowsEachByteAsTwoByTwoDots) {
  LoadMode256x256();
  for (int entry = 0; entry < 256; ++entry) {
    SetDacEntry(static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(entry & 63),
                static_cast<std::uint8_t>(entry >> 6), 0);
  }
  for (std::uint32_t y = 0; y < 256; ++y) {
    for (std::uint32_t x = 0; x < 256; ++x)
      Store(0xA0000 + y * 256 + x, static_cast<std::uint8_t>(x ^ y));
  }
  const Frame& frame = NextFrame();
  ASSERT_EQ(frame.width, 512);
  ASSERT_EQ(frame.height, 512);
  for (int y = 0; y < 256; y += 5) {
    for (int x = 0; x < 256; x += 3) {
      const int entry = x ^ y;
      const std::uint32_t expected = (static_cast<std::uint32_t>(Dac::Expand(entry & 63)) << 16) |
                                     (static_cast<std::uint32_t>(Dac::Expand(entry >> 6)) << 8);
      ASSERT_EQ(Pixel(frame, 2 * x, 2 * y), expected) << x << "," << y;
      ASSERT_EQ(Pixel(frame, 2 * x + 1, 2 * y + 1), expected) << x << "," << y;
    }
  }
}

TEST_F(PictureTest, EveryKindOfStoreShowsOnTheNextFrameAndOnlyWhereItLanded) {
  LoadMode256x256();
  SetDacEntry(0, 0, 0, 0);
  SetDacEntry(9, 63, 63, 63);
  struct Case {
    const char* name;
    std::function<void(std::uint32_t offset)> store;  // colour 9 at window `offset` on
    std::uint32_t pixels = 1;
  };
  const Case cases[] = {
      {"byte", [this](std::uint32_t o) { Store(0xA0000 + o, 9); }},
      {"word", [this](std::uint32_t o) { machine_.memory().WriteWord(0xA0000 + o, 0x0909); }, 2},
      {"fill", [this](std::uint32_t o) { machine_.memory().Fill(0xA0000 + o, 1, 9); }},
      {"plane byte", [this](std::uint32_t o) { vga_->WritePlaneByte(o & 3, o & ~3u, 9); }},
      {"combined with the latches",
       [this](std::uint32_t o) {
         WriteIndexed(0x3CE, 0x03, 0x10);  // OR with the latches, which hold 0 here
         Store(0xA0000 + o, 9);
         WriteIndexed(0x3CE, 0x03, 0x00);
       }},
  };
  std::uint32_t y = 10;
  for (const Case& test_case : cases) {
    NextFrame();
    const std::vector<std::uint32_t> before = NextFrame().pixels;
    // During the display, above the beam, so that the store is drawn only in the next frame.
    machine_.AdvanceTo(DotTime(400));
    machine_.Out(0x3C8, 0);  // has the lines begun drawn, so that plain stores need no call
    test_case.store(y * 256 + 6);
    const Frame& after = NextFrame();
    for (int row = 0; row < 512; ++row) {
      for (int x = 0; x < 512; ++x) {
        const bool stored = row / 2 == static_cast<int>(y) && x / 2 >= 6 &&
                            x / 2 < 6 + static_cast<int>(test_case.pixels);
        ASSERT_EQ(Pixel(after, x, row), stored ? kWhite : before[row * 512 + x])
            << test_case.name << " at " << x << "," << row;
      }
    }
    y += 40;
  }
}

TEST_F(PictureTest, PixelPanningShiftsWholePixelsFromTheNextFrame) {
  SetUpStripedMode13h();
  Store(0xA0000, 2);  // pixel 0 of row 0 green, pixel 1 red
  RunToNextFrame();
  machine_.AdvanceTo(DotTime(100));
  WriteAttribute(0x13, 0x02);
  EXPECT_EQ(Pixel(FinishFrame(), 0, 0), kGreen);
  EXPECT_EQ(Pixel(NextFrame(), 0, 0), kRed);
}

}  // namespace
}  // namespace pc::testing
