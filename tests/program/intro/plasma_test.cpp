// SPDX-License-Identifier: GPL-2.0-or-later
// The intro palette, the plasma's wave tables and its frames.
#include "program/intro/plasma.h"

#include "program/display/mode256.h"
#include "tests/program/sequence/program_fixture.h"

namespace {

using PlasmaTest = ProgramTest;

struct PaletteEntry {
  int index;
  int red, green, blue;
};

TEST_F(PlasmaTest, PaletteHasTheFixedAndSampleEntries) {
  // The spy has to exist before the palette is set, as it records the port writes while they
  // happen.
  PortSpy dac(*machine_, 0x3C8, 0x3C9);
  SetIntroPalette();
  ASSERT_EQ(dac.writes.size(), 256u * 4);
  // Looks up the four writes of one entry and also checks the index write, so the loop over all
  // 256 entries below confirms every index as well.
  auto entry = [&](int index) {
    const std::size_t at = static_cast<std::size_t>(index) * 4;
    EXPECT_EQ(dac.writes[at], (PortWrite{0x3C8, static_cast<std::uint8_t>(index)}));
    return std::array<int, 3>{dac.writes[at + 1].value, dac.writes[at + 2].value,
                              dac.writes[at + 3].value};
  };
  // Each component swings by 30 about 32: red is one sine over the 256 entries, green two, and
  // blue two cosine waves. Entry 32 has red at 45 degrees, 32 + 21.2, stored as 53, green at its
  // peak of 62 and blue at 32.
  const PaletteEntry expected[] = {
      {0, 32, 32, 62},   {32, 53, 62, 32}, {64, 62, 32, 2},  {96, 53, 2, 32},   {128, 32, 32, 62},
      {160, 11, 62, 32}, {192, 2, 32, 2},  {224, 11, 2, 32}, {1, 32, 33, 62},   {14, 42, 51, 55},
      {31, 53, 62, 33},  {50, 61, 51, 9},  {206, 3, 13, 9},  {255, 32, 31, 62},
  };
  for (const PaletteEntry& e : expected) {
    EXPECT_EQ(entry(e.index), (std::array<int, 3>{e.red, e.green, e.blue})) << "entry " << e.index;
  }
  for (int index = 0; index < 256; ++index) {
    for (int component : entry(index)) {
      EXPECT_GE(component, 2);
      EXPECT_LE(component, 62);
    }
  }
}

TEST_F(PlasmaTest, WaveTablesHaveTheirSamplesAndTheTwoHalves) {
  BuildPlasmaTables();
  const int sine_start[] = {0, 2, 4, 5, 7, 9, 11, 12, 14};
  const int cosine_start[] = {25, 25, 25, 25, 25, 24, 24, 24, 23};
  for (int n = 0; n < 9; ++n) {
    EXPECT_EQ(PlasmaSine[n], sine_start[n]) << n;
    EXPECT_EQ(PlasmaCosine[n], cosine_start[n]) << n;
  }
  // Three sine waves fill 255 steps, 85 to a wave, so entries 21 and 64 lie next to the first peak
  // and the first trough.
  EXPECT_EQ(PlasmaSine[21], 25);
  EXPECT_EQ(PlasmaSine[64], -25);
  EXPECT_EQ(PlasmaSine[254], -2);
  EXPECT_EQ(PlasmaSine[255], 0);
  EXPECT_EQ(PlasmaCosine[25], 8);
  EXPECT_EQ(PlasmaCosine[255], 25);
  // The cosine makes two waves in 255 steps, so entries 85 and 170 both fall on 25 x -0.5 = -12.5.
  // One is stored as -13 (0xF3) and the other as -12 (0xF4).
  EXPECT_EQ(static_cast<std::uint8_t>(PlasmaCosine[85]), 0xF3);
  EXPECT_EQ(static_cast<std::uint8_t>(PlasmaCosine[170]), 0xF4);
}

TEST_F(PlasmaTest, FirstFrameHasTheKnownCellsAndLeavesOtherRowsAlone) {
  SetMode256();
  for (std::uint32_t offset = 0; offset < 0x10000; ++offset) {
    machine_->memory().Write(0xA0000 + offset, 0x77);
  }
  BuildPlasmaTables();
  DrawPlasma();
  EXPECT_EQ(SinePhase, 254);
  EXPECT_EQ(CosinePhase, 1);
  auto cell = [&](int column, int row) {
    // A cell is 2 x 2 pixels and the picture starts at row 70, so cell (0, 63) has its top left at
    // row 196, column 0. The 64 cell rows end at row 197.
    const std::uint32_t offset = static_cast<std::uint32_t>((70 + 2 * row) * 256 + 2 * column);
    const std::uint8_t colour = VideoByte(offset);
    EXPECT_EQ(VideoByte(offset + 1), colour);
    EXPECT_EQ(VideoByte(offset + 256), colour);
    EXPECT_EQ(VideoByte(offset + 257), colour);
    return colour;
  };
  EXPECT_EQ(cell(0, 0), 6);
  EXPECT_EQ(cell(1, 0), 8);
  EXPECT_EQ(cell(2, 0), 12);
  EXPECT_EQ(cell(127, 0), 3);
  EXPECT_EQ(cell(0, 63), 255);
  for (std::uint32_t offset = 0; offset < 70 * 256; ++offset)
    ASSERT_EQ(VideoByte(offset), 0x77) << offset;
  for (std::uint32_t offset = 198 * 256; offset < 0x10000; ++offset)
    ASSERT_EQ(VideoByte(offset), 0x77) << offset;
}

TEST_F(PlasmaTest, FramesUseOnlyTheTwoColourRangesAndRepeatEvery256) {
  SetMode256();
  BuildPlasmaTables();
  std::vector<std::uint8_t> first;
  // Frame 256 is the 257th drawn and must equal frame 0, because the phases come round after 256
  // steps.
  for (int frame = 0; frame < 257; ++frame) {
    DrawPlasma();
    std::vector<std::uint8_t> picture;
    for (std::uint32_t offset = 70 * 256; offset < 198 * 256; ++offset)
      picture.push_back(VideoByte(offset));
    // Two samples of at most 25 either way add up to -50 to 50; as a byte, the negative sums
    // become 206 to 255.
    for (std::uint8_t colour : picture) ASSERT_TRUE(colour <= 50 || colour >= 206) << int(colour);
    if (frame == 0) first = picture;
    if (frame == 256) {
      EXPECT_EQ(picture, first);
    }
  }
}

}  // namespace
