// SPDX-License-Identifier: GPL-2.0-or-later
// The raster colour table and the DAC writes of one raster frame.
#include "program/greetings/raster_colours.h"

#include "tests/program/sequence/program_fixture.h"

namespace {

using RasterColoursTest = ProgramTest;

// Copies one table row into an array so that a whole colour compares in a single EXPECT_EQ; k is
// not range-checked here.
std::array<int, 3> Entry(int k) {
  const ColourTriple& colour = RasterColours[k];
  return {colour.red, colour.green, colour.blue};
}

TEST_F(RasterColoursTest, TableHasTheTellingEntriesPeaksAndTroughs) {
  BuildRasterColours();
  struct Telling {
    int k, red, green, blue;
  };
  const Telling telling[] = {
      {0, 32, 32, 32},   {1, 32, 33, 34},  {2, 33, 35, 37},  {5, 36, 40, 44},   {15, 44, 54, 61},
      {30, 54, 63, 54},  {45, 61, 54, 20}, {60, 63, 32, 1},  {90, 54, 1, 54},   {120, 32, 32, 32},
      {150, 10, 63, 10}, {180, 1, 32, 63}, {210, 10, 1, 10}, {239, 32, 31, 30}, {240, 32, 32, 32}};
  for (const Telling& t : telling)
    EXPECT_EQ(Entry(t.k), (std::array<int, 3>{t.red, t.green, t.blue})) << t.k;
  for (int k : {60, 300}) EXPECT_EQ(RasterColours[k].red, 63);
  for (int k : {180, 420}) EXPECT_EQ(RasterColours[k].red, 1);
  for (int k : {30, 150, 270, 390}) EXPECT_EQ(RasterColours[k].green, 63);
  for (int k : {90, 210, 330, 450}) EXPECT_EQ(RasterColours[k].green, 1);
  for (int k : {20, 100, 180, 260, 340, 420}) EXPECT_EQ(RasterColours[k].blue, 63);
  for (int k : {60, 140, 220, 300, 380, 460}) EXPECT_EQ(RasterColours[k].blue, 1);
  for (int k = 0; k < RasterTableSize; ++k) {
    for (int component : Entry(k)) {
      ASSERT_GE(component, 1) << k;
      ASSERT_LE(component, 63) << k;
    }
    // The pattern repeats every 240 lines; where 32 x sin is exactly +-16 either neighbour may
    // come.
    if (k + 240 < RasterTableSize) {
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(Entry(k)[c], Entry(k + 240)[c], 1) << k;
    }
  }
}

TEST_F(RasterColoursTest, FrameWritesIndexRedGreenThenBlueForEachOf381Lines) {
  BuildRasterColours();
  PortSpy dac(*machine_, 0x3C8, 0x3C9);
  ShowRasterFrame();
  // Must hold before the loop, which reads up to index 380 x 4 + 3 = 1523.
  ASSERT_EQ(dac.writes.size(), 381u * 4);
  for (int n = 0; n < RasterLineCount; ++n) {
    const std::size_t at = static_cast<std::size_t>(n) * 4;
    // The DAC steps to the next index after a blue write, so entry 1 has to be selected again for
    // each line.
    EXPECT_EQ(dac.writes[at], (PortWrite{0x3C8, 1}));
    EXPECT_EQ(dac.writes[at + 1].value, RasterColours[n].red);
    EXPECT_EQ(dac.writes[at + 2].value, RasterColours[n].green);
    EXPECT_EQ(dac.writes[at + 3].value, RasterColours[n].blue);
  }
}

}  // namespace
