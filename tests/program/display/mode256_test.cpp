// SPDX-License-Identifier: GPL-2.0-or-later
// The 256 x 256 mode: the register writes that make it and the addressing of its pixels.
#include "program/display/mode256.h"

#include "tests/program/sequence/program_fixture.h"

namespace {

using Mode256Test = ProgramTest;

TEST_F(Mode256Test, WritesTheTableAfterUnprotectingAndProtectsAgain) {
  PortSpy vga(*machine_, 0x3C0, 0x3DF);
  SetMode256();
  std::vector<PortWrite> expected;
  // Unprotect: index 11h written, then index and value as one 16-bit write.
  expected.push_back({0x3D4, 0x11});
  const std::size_t unprotect_at = expected.size();
  for (const RegisterSetting& setting : Mode256Table) {
    if (setting.port == 0x3C0) {
      expected.push_back({0x3C0, static_cast<std::uint8_t>(setting.index | 0x20)});
      expected.push_back({0x3C0, setting.value});
    } else if (setting.port == 0x3C2) {
      expected.push_back({0x3C2, setting.value});
    } else {
      expected.push_back({setting.port, setting.index});
      expected.push_back({static_cast<std::uint16_t>(setting.port + 1), setting.value});
    }
  }
  // Find the table's writes after the unprotecting word write, which the BIOS mode set precedes.
  auto& writes = vga.writes;
  auto start =
      std::search(writes.begin(), writes.end(), expected.begin() + unprotect_at, expected.end());
  ASSERT_NE(start, writes.end()) << "the table was not written in order";
  ASSERT_GE(start - writes.begin(), 3);
  EXPECT_EQ(*(start - 3), (PortWrite{0x3D4, 0x11}));
  EXPECT_EQ(*(start - 2), (PortWrite{0x3D4, 0x11}));
  EXPECT_EQ((start - 1)->port, 0x3D5);
  EXPECT_EQ((start - 1)->value & 0x80, 0);
  const auto after = start + static_cast<long>(expected.size() - unprotect_at);
  ASSERT_EQ(writes.end() - after, 3);
  EXPECT_EQ(*after, (PortWrite{0x3D4, 0x11}));
  EXPECT_EQ(*(after + 2), (PortWrite{0x3D5, 0xAC}));
}

TEST_F(Mode256Test, PutPixelWrapsBothCoordinates) {
  SetMode256();
  struct Case {
    std::uint16_t x, y;
    std::uint32_t offset;
  };
  const Case cases[] = {
      {256, 10, 10 * 256}, {5, 256, 5}, {255, 255, 0xFFFF}, {0x1234, 0x0102, 0x0234}};
  std::uint8_t colour = 1;
  for (const Case& c : cases) {
    PutPixel256(c.x, c.y, static_cast<std::uint16_t>(0x300 | colour));
    EXPECT_EQ(VideoByte(c.offset), colour) << c.x << "," << c.y;
    ++colour;
  }
}

}  // namespace
