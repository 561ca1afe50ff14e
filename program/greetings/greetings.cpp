// SPDX-License-Identifier: GPL-2.0-or-later
// The greetings screen's steps.
#include "program/greetings/greetings.h"

#include "data/greetings_text.h"
#include "pc/program_interface/memory.h"
#include "program/display/console.h"
#include "program/display/palette.h"
#include "program/greetings/raster_colours.h"

// Copies the greetings texts into a line table and puts it on screen in text colour 1, the DAC
// entry that the raster frames rewrite line by line. The raster table has to be built before the
// first frame, and frames repeat until a key is waiting. That key is then read, the rows slide
// down, and text mode 3 is set again.
std::array<TextLine, kGreetingsRowCount> GreetingsLines;

namespace {

constexpr std::uint16_t kTextSegment = 0xB800;
constexpr std::uint16_t kRowBytes = 160;
constexpr std::uint32_t kScrolledBytes = 24 * kRowBytes;  // rows 0-23 move down to 1-24
constexpr int kScrollSteps = 25;

// A text may have at most 255 characters: the length is one byte and the line has 255 places.
void FillGreetingsLines() {
  for (int row = 0; row < kGreetingsRowCount; ++row) {
    const std::string_view text = GreetingsText[row];
    TextLine& line = GreetingsLines[row];
    line.length = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
      line.characters[i] = static_cast<std::uint8_t>(text[i]);
  }
}

}  // namespace

void ClearGreetingsState() {
  GreetingsLines = {};
}

void RunGreetings() {
  SetTextBackground(0);
  ClearScreen();
  BuildRasterColours();
  FillGreetingsLines();
  PutTextLines(GreetingsLines, kGreetingsRowCount, RasterColourIndex);
  LoadCharSet();
  do {
    HideCursor();
    ShowRasterFrame();
  } while (!KeyAvailable());
  ReadKeyCode();
  for (int step = 0; step < kScrollSteps; ++step) {
    // Row 0 is not overwritten, so it is copied down again at each step; after 24 steps rows 1-24
    // all hold what row 0 held.
    pc::MoveBytes(kTextSegment, kRowBytes, kTextSegment, 0, kScrolledBytes);
    WaitVerticalRetrace();
  }
  SetTextMode(3);
}
