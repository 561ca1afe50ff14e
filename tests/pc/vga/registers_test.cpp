// SPDX-License-Identifier: GPL-2.0-or-later
// Register access as the ports present it: CRTC write protection, the attribute controller's
// flip-flop, the DAC's index stepping and third-write latch, 16-bit writes to index/data pairs.
#include "tests/pc/vga/vga_fixture.h"

namespace pc::testing {
namespace {

using RegistersTest = VgaFixture;

TEST_F(RegistersTest, ProtectionKeepsCrtc00To07ButTheLineCompareBit) {
  WriteCrtc(0x11, 0x8E);  // protected
  for (std::uint8_t index = 0; index <= 7; ++index) {
    const std::uint8_t before = ReadCrtc(index);
    WriteCrtc(index, static_cast<std::uint8_t>(~before));
    const std::uint8_t expected = index == 7 ? static_cast<std::uint8_t>(before ^ 0x10) : before;
    EXPECT_EQ(ReadCrtc(index), expected) << "CRTC " << int{index};
  }
  WriteCrtc(0x08, 0x05);  // beyond the protected range
  EXPECT_EQ(ReadCrtc(0x08), 0x05);
  WriteCrtc(0x11, 0x0E);  // unprotected
  WriteCrtc(0x00, 0x12);
  EXPECT_EQ(ReadCrtc(0x00), 0x12);
}

TEST_F(RegistersTest, WordWritesSetIndexAndData) {
  machine_.OutWord(0x3D4, 0x0E11);  // CRTC 11h := 0Eh, protection off
  machine_.OutWord(0x3D4, 0x5A01);
  EXPECT_EQ(ReadCrtc(0x01), 0x5A);
  machine_.OutWord(0x3C4, 0x0602);
  machine_.Out(0x3C4, 0x02);
  EXPECT_EQ(machine_.In(0x3C5), 0x06);
  machine_.OutWord(0x3CE, 0x7F08);
  machine_.Out(0x3CE, 0x08);
  EXPECT_EQ(machine_.In(0x3CF), 0x7F);
}

TEST_F(RegistersTest, AttributeFlipFlopAlternatesAndInputStatusResetsIt) {
  machine_.In(0x3DA);
  machine_.Out(0x3C0, 0x21);  // index 01h, palette source on
  EXPECT_EQ(machine_.In(0x3C0), 0x21);
  machine_.Out(0x3C0, 0x2A);  // data
  EXPECT_EQ(machine_.In(0x3C1), 0x2A);
  machine_.Out(0x3C0, 0x22);  // an index again
  machine_.In(0x3DA);         // back to the index state whatever came before
  machine_.Out(0x3C0, 0x23);
  machine_.Out(0x3C0, 0x15);
  EXPECT_EQ(vga_->registers().attribute[0x02], 0x02);  // untouched
  EXPECT_EQ(vga_->registers().attribute[0x03], 0x15);
  EXPECT_TRUE(vga_->registers().palette_address_source());
  machine_.In(0x3DA);
  machine_.Out(0x3C0, 0x03);  // palette source off: the CPU owns the palette
  EXPECT_FALSE(vga_->registers().palette_address_source());
}

TEST_F(RegistersTest, DacEntryChangesOnlyAtTheThirdWrite) {
  machine_.Out(0x3C8, 0x10);
  machine_.Out(0x3C9, 0x3F);
  machine_.Out(0x3C9, 0x20);
  EXPECT_EQ(vga_->dac().entry(0x10), (std::array<std::uint8_t, 3>{0, 0, 0}));
  machine_.Out(0x3C9, 0x11);
  EXPECT_EQ(vga_->dac().entry(0x10), (std::array<std::uint8_t, 3>{0x3F, 0x20, 0x11}));
  // Writes go on with the next entry; components keep 6 bits.
  machine_.Out(0x3C9, 0xFF);
  machine_.Out(0x3C9, 0x01);
  machine_.Out(0x3C9, 0x02);
  EXPECT_EQ(vga_->dac().entry(0x11), (std::array<std::uint8_t, 3>{0x3F, 0x01, 0x02}));
  EXPECT_EQ(machine_.In(0x3C8), 0x12);
  EXPECT_EQ(machine_.In(0x3C7) & 0x03, 0x00);  // write state
}

TEST_F(RegistersTest, DacReadsStepThroughComponentsAndEntries) {
  SetDacEntry(0xFF, 1, 2, 3);
  SetDacEntry(0x00, 4, 5, 6);
  machine_.Out(0x3C7, 0xFF);
  EXPECT_EQ(machine_.In(0x3C7) & 0x03, 0x03);  // read state
  const std::uint8_t expected[] = {1, 2, 3, 4, 5, 6};
  for (const std::uint8_t value : expected) EXPECT_EQ(machine_.In(0x3C9), value);
  // A new index restarts at red.
  machine_.Out(0x3C7, 0x00);
  machine_.In(0x3C9);
  machine_.Out(0x3C7, 0x00);
  EXPECT_EQ(machine_.In(0x3C9), 4);
}

TEST_F(RegistersTest, NewWriteIndexRestartsAtRed) {
  machine_.Out(0x3C8, 0x05);
  machine_.Out(0x3C9, 0x01);
  machine_.Out(0x3C8, 0x06);
  machine_.Out(0x3C9, 0x07);
  machine_.Out(0x3C9, 0x08);
  machine_.Out(0x3C9, 0x09);
  EXPECT_EQ(vga_->dac().entry(0x05), (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(vga_->dac().entry(0x06), (std::array<std::uint8_t, 3>{7, 8, 9}));
}

TEST_F(RegistersTest, PelMaskAndMiscReadBack) {
  machine_.Out(0x3C6, 0x0F);
  EXPECT_EQ(machine_.In(0x3C6), 0x0F);
  machine_.Out(0x3C2, 0xE3);
  EXPECT_EQ(machine_.In(0x3CC), 0xE3);
}

TEST_F(RegistersTest, ColourExpansionRoundsSixBitsToEight) {
  EXPECT_EQ(Dac::Expand(0), 0);
  EXPECT_EQ(Dac::Expand(1), 4);
  EXPECT_EQ(Dac::Expand(0x15), 85);
  EXPECT_EQ(Dac::Expand(0x2A), 170);
  EXPECT_EQ(Dac::Expand(63), 255);
}

TEST_F(RegistersTest, RegistersDumpAsJson) {
  SetDacEntry(0, 1, 2, 3);
  const std::string json = vga_->RegistersJson();
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.back(), '}');
  EXPECT_NE(json.find("\"misc\":103"), std::string::npos);
  EXPECT_NE(json.find("\"entries\":[1,2,3,0,"), std::string::npos);
  EXPECT_NE(json.find("\"crtc\":{\"index\":"), std::string::npos);
}

}  // namespace
}  // namespace pc::testing
