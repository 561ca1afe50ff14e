// SPDX-License-Identifier: GPL-2.0-or-later
// The CPU's view of the planes: which window answers, chain-4 and odd/even address mapping,
// the write modes with set/reset, rotate, logical operation and bit mask, and the read modes.
#include "tests/pc/vga/vga_fixture.h"

namespace pc::testing {
namespace {

class MemoryTest : public VgaFixture {
 protected:
  void Store(std::uint32_t linear, std::uint8_t value) { machine_.memory().Write(linear, value); }
  std::uint8_t Load(std::uint32_t linear) { return machine_.memory().Read(linear); }
  std::uint8_t Plane(int plane, std::uint32_t address) {
    return vga_->planes().plane_byte(plane, address);
  }
  void Planar() {
    WriteIndexed(0x3C4, 0x04, 0x06);  // odd/even off, chain-4 off
    WriteIndexed(0x3CE, 0x05, 0x00);
    WriteIndexed(0x3CE, 0x06, 0x05);  // A0000h, 64 KiB
    WriteIndexed(0x3C4, 0x02, 0x0F);
  }
};

TEST_F(MemoryTest, Chain4PicksThePlaneByTheLowAddressBits) {
  LoadRegisterSet(kMode13Registers);
  const std::uint32_t offsets[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0106, 0xFFFF};
  for (const std::uint32_t offset : offsets) {
    Store(0xA0000 + offset, static_cast<std::uint8_t>(offset + 0x40));
    EXPECT_EQ(Plane(offset & 3, offset & ~3u), static_cast<std::uint8_t>(offset + 0x40))
        << "offset " << offset;
    EXPECT_EQ(Load(0xA0000 + offset), static_cast<std::uint8_t>(offset + 0x40));
  }
  EXPECT_EQ(Plane(1, 0x0001), 0);  // the other bytes of each plane stay unused
  // The map mask still gates a chained write.
  WriteIndexed(0x3C4, 0x02, 0x0E);
  Store(0xA0010, 0x99);
  EXPECT_EQ(Plane(0, 0x0010), 0);
}

TEST_F(MemoryTest, WordStoresLandAsTheirTwoByteStores) {
  LoadRegisterSet(kMode13Registers);
  struct Case {
    std::uint32_t offset;
    std::uint8_t map_mask;
  };
  // Within a cell, across two cells, at the end of the window, and with a plane masked off.
  const Case cases[] = {{0x0000, 0x0F}, {0x0101, 0x0F}, {0x0203, 0x0F},
                        {0xFFFE, 0x0F}, {0x0301, 0x0B}, {0x0401, 0x05}};
  for (const Case& test_case : cases) {
    WriteIndexed(0x3C4, 0x02, test_case.map_mask);
    const std::uint32_t linear = 0xA0000 + test_case.offset;
    machine_.memory().WriteWord(linear, 0x5AA5);
    for (const std::uint32_t offset : {test_case.offset, test_case.offset + 1}) {
      const bool shown = (test_case.map_mask >> (offset & 3)) & 1;
      const std::uint8_t expected = !shown ? 0 : offset == test_case.offset ? 0xA5 : 0x5A;
      EXPECT_EQ(Plane(offset & 3, offset & 0xFFFC), expected) << "offset " << offset;
    }
  }
}

TEST_F(MemoryTest, FillsLandAsTheirByteStores) {
  // Chained: from RAM below the window into it, and one byte past the 64 KiB of mode 13h's map.
  LoadRegisterSet(kMode13Registers);
  machine_.memory().Fill(0x9FFF8, 0x18, 0x3C);
  for (std::uint32_t linear = 0x9FFF8; linear < 0xA0000; ++linear)
    EXPECT_EQ(machine_.memory().ram()[linear], 0x3C) << linear;
  for (std::uint32_t offset = 0; offset < 0x10; ++offset)
    EXPECT_EQ(Plane(offset & 3, offset & ~3u), 0x3C) << offset;
  EXPECT_EQ(Plane(0, 0x10), 0);
  WriteIndexed(0x3CE, 0x06, 0x01);  // the 128 KiB map: A0000h-BFFFFh
  machine_.memory().Fill(0xAFFFE, 3, 0x5D);
  EXPECT_EQ(Plane(2, 0xFFFC), 0x5D);
  EXPECT_EQ(Plane(3, 0xFFFC), 0x5D);
  EXPECT_EQ(Plane(0, 0x0000), 0x5D);  // offset 10000h wraps to the planes' start

  // Planar, two planes enabled: each byte to planes 0 and 1 at its own address.
  Planar();
  WriteIndexed(0x3C4, 0x02, 0x03);
  machine_.memory().Fill(0xA0100, 4, 0x81);
  for (std::uint32_t address = 0x100; address < 0x104; ++address) {
    EXPECT_EQ(Plane(0, address), 0x81);
    EXPECT_EQ(Plane(1, address), 0x81);
    EXPECT_EQ(Plane(2, address), 0);
  }
}

TEST_F(MemoryTest, OddEvenSendsEvenBytesToPlane0AndOddToPlane1) {
  LoadRegisterSet(kMode03Registers);
  Store(0xB8000 + 0x0A0, 'A');
  Store(0xB8000 + 0x0A1, 0x1E);
  EXPECT_EQ(Plane(0, 0x0A0), 'A');
  EXPECT_EQ(Plane(1, 0x0A0), 0x1E);
  EXPECT_EQ(Plane(0, 0x0A1), 0);
  EXPECT_EQ(Load(0xB8000 + 0x0A0), 'A');
  EXPECT_EQ(Load(0xB8000 + 0x0A1), 0x1E);
}

TEST_F(MemoryTest, OnlyTheMappedWindowAnswers) {
  struct Case {
    std::uint8_t memory_map;
    std::uint32_t answering_start;
    std::uint32_t answering_end;
  };
  const Case cases[] = {{0x00, 0xA0000, 0xC0000},
                        {0x04, 0xA0000, 0xB0000},
                        {0x08, 0xB0000, 0xB8000},
                        {0x0C, 0xB8000, 0xC0000}};
  const std::uint32_t probes[] = {0xA0000, 0xAFFFF, 0xB0000, 0xB7FFF, 0xB8000, 0xBFFFF};
  Planar();
  for (const Case& c : cases) {
    WriteIndexed(0x3CE, 0x06, static_cast<std::uint8_t>(0x01 | c.memory_map));
    for (const std::uint32_t probe : probes) {
      const bool answers = probe >= c.answering_start && probe < c.answering_end;
      const std::uint32_t address = (probe - c.answering_start) & 0xFFFF;
      const std::uint8_t before = Plane(0, address);
      Store(probe, 0x5A);
      EXPECT_EQ(Plane(0, address) == 0x5A && before != 0x5A, answers)
          << "map " << int{c.memory_map} << " probe " << std::hex << probe;
      EXPECT_EQ(Load(probe), answers ? 0x5A : 0xFF);
      if (answers) Store(probe, 0x00);
    }
  }
  machine_.Out(0x3C2, 0x65);  // misc b1 clear: no CPU access at all
  EXPECT_EQ(Load(0xA0000), 0xFF);
}

TEST_F(MemoryTest, WriteMode0CombinesSetResetRotateLogicAndBitMask) {
  Planar();
  for (int plane = 0; plane < 4; ++plane) vga_->WritePlaneByte(plane, 0x20, 0xF0);
  Load(0xA0020);                    // latches: F0h in every plane
  WriteIndexed(0x3CE, 0x00, 0x05);  // set/reset: planes 0 and 2 ones
  WriteIndexed(0x3CE, 0x01, 0x03);  // enabled for planes 0 and 1
  WriteIndexed(0x3CE, 0x03, 0x01);  // rotate right by 1, replace
  WriteIndexed(0x3CE, 0x08, 0x3C);  // bit mask
  Store(0xA0020, 0x81);             // rotated: C0h
  EXPECT_EQ(Plane(0, 0x20), 0xFC);  // set/reset ones in the masked bits
  EXPECT_EQ(Plane(1, 0x20), 0xC0);  // set/reset zeros
  EXPECT_EQ(Plane(2, 0x20), 0xC0);  // rotated data C0h in the masked bits
  EXPECT_EQ(Plane(3, 0x20), 0xC0);

  WriteIndexed(0x3CE, 0x01, 0x00);
  WriteIndexed(0x3CE, 0x03, 0x18);  // XOR with the latches
  WriteIndexed(0x3CE, 0x08, 0xFF);
  Load(0xA0020);
  Store(0xA0020, 0xFF);
  EXPECT_EQ(Plane(0, 0x20), 0x03);
  EXPECT_EQ(Plane(3, 0x20), 0x3F);
}

TEST_F(MemoryTest, WriteMode1CopiesTheLatches) {
  Planar();
  for (int plane = 0; plane < 4; ++plane) {
    vga_->WritePlaneByte(plane, 0x10, static_cast<std::uint8_t>(0x11 * (plane + 1)));
  }
  Load(0xA0010);
  WriteIndexed(0x3CE, 0x05, 0x01);
  Store(0xA0200, 0x00);
  for (int plane = 0; plane < 4; ++plane) {
    EXPECT_EQ(Plane(plane, 0x200), 0x11 * (plane + 1));
  }
}

TEST_F(MemoryTest, WriteModes2And3TakeTheirColourFromDataOrSetReset) {
  Planar();
  WriteIndexed(0x3CE, 0x05, 0x02);
  WriteIndexed(0x3CE, 0x08, 0x81);
  Load(0xA0030);
  Store(0xA0030, 0x09);  // colour 9: planes 0 and 3
  EXPECT_EQ(Plane(0, 0x30), 0x81);
  EXPECT_EQ(Plane(1, 0x30), 0x00);
  EXPECT_EQ(Plane(3, 0x30), 0x81);

  WriteIndexed(0x3CE, 0x05, 0x03);
  WriteIndexed(0x3CE, 0x00, 0x02);  // set/reset colour 2
  WriteIndexed(0x3CE, 0x08, 0xF0);
  Load(0xA0040);
  Store(0xA0040, 0x3C);  // the data ANDed with the bit mask: 30h
  EXPECT_EQ(Plane(1, 0x40), 0x30);
  EXPECT_EQ(Plane(0, 0x40), 0x00);
}

TEST_F(MemoryTest, ReadModesThroughTheLatches) {
  Planar();
  vga_->WritePlaneByte(0, 0x50, 0xF0);
  vga_->WritePlaneByte(1, 0x50, 0xCC);
  vga_->WritePlaneByte(2, 0x50, 0xAA);
  vga_->WritePlaneByte(3, 0x50, 0x0F);
  WriteIndexed(0x3CE, 0x04, 0x02);  // read map 2
  EXPECT_EQ(Load(0xA0050), 0xAA);
  EXPECT_EQ(vga_->planes().latches(), 0x0FAACCF0u);
  // Read mode 1: where planes 0 and 1 hold colour bits 1 and 0, planes 2 and 3 don't care.
  WriteIndexed(0x3CE, 0x05, 0x08);
  WriteIndexed(0x3CE, 0x02, 0x01);
  WriteIndexed(0x3CE, 0x07, 0x03);
  EXPECT_EQ(Load(0xA0050), 0x30);
}

}  // namespace
}  // namespace pc::testing
