// SPDX-License-Identifier: GPL-2.0-or-later
// int 10h on a whole machine: each function's effect on the registers, memory and BIOS data
// area, and the power-on screen's picture in the ROM font.
#include <gtest/gtest.h>

#include <filesystem>

#include "pc/bios/bios_data_area.h"
#include "pc/build_machine.h"
#include "pc/core/machine.h"
#include "pc/rom_font/rom_font_8x16.h"
#include "pc/vga/mode_tables.h"
#include "pc/vga/vga.h"
#include "pc/vga/video_bios.h"

namespace pc::testing {
namespace {

// Calls int 10h on a fully built machine and compares what it leaves in the VGA's registers,
// planes and DAC, in text memory and in the BIOS data area. The fixture builds a new machine for
// each test, so a test starts from the power-on screen in mode 3. Int10 passes the four general
// registers in and hands back what the interrupt left in them, while the small readers beside it
// look at the side effects. The derived fixtures change the display adapter or place a font in
// memory before the call.
class VideoBiosTest : public ::testing::Test {
 protected:
  // The default argument lets the test framework construct the fixture without arguments, while a
  // derived fixture can pass another adapter. The power-on test expects the two names set here to
  // appear as C:\VORNASK>vornask.
  explicit VideoBiosTest(DisplayAdapter display = DisplayAdapter::kVga) {
    MachineProfile profile;
    profile.display = display;
    profile.dos_directory = std::filesystem::temp_directory_path() / "vornask";
    profile.command_name = "vornask";
    machine_ = BuildMachine(profile);
    vga_ = machine_->FindComponent<pc::Vga>();
  }

  Registers Int10(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                  std::uint16_t dx = 0) {
    Registers registers;
    registers.ax = ax;
    registers.bx = bx;
    registers.cx = cx;
    registers.dx = dx;
    machine_->CallInterrupt(0x10, registers);
    return registers;
  }
  std::uint8_t Data(std::uint16_t offset) { return machine_->memory().ram()[bda::kBase + offset]; }
  // Low byte first, as the PC stores words: bytes 0Eh, 0Dh read as 0D0Eh.
  std::uint16_t DataWord(std::uint16_t offset) {
    return static_cast<std::uint16_t>(Data(offset) | (Data(offset + 1) << 8));
  }
  // Holds for the first page of an 80-column text mode only, where a row takes 160 bytes: row 2,
  // column 3 lies at B8000h + 326. The high byte is the attribute, the low byte the character.
  std::uint16_t Cell(int row, int column) {
    return machine_->memory().ReadWord(0xB8000 +
                                       static_cast<std::uint32_t>(row * 160 + column * 2));
  }
  void PutCell(int row, int column, std::uint16_t cell) {
    machine_->memory().WriteWord(0xB8000 + static_cast<std::uint32_t>(row * 160 + column * 2),
                                 cell);
  }
  std::uint8_t Crtc(int index) { return vga_->registers().crtc[index]; }
  // The frame that starts after now, whole.
  const Frame& NextFrame() {
    // Two steps, because line starts count from the current frame. The timing is fetched again
    // after the first step, since a mode set made earlier may give the new frame another number of
    // lines.
    const DisplayTiming timing = vga_->frame_timing();
    machine_->AdvanceTo(vga_->line_start_ps(timing.lines_per_frame));
    machine_->AdvanceTo(vga_->line_start_ps(vga_->frame_timing().display_lines));
    return vga_->last_frame();
  }

  std::unique_ptr<Machine> machine_;
  Vga* vga_ = nullptr;
};

TEST_F(VideoBiosTest, PowerOnScreenShowsThePromptInTheRomFont) {
  const std::string prompt = "C:\\VORNASK>vornask";
  const Frame& frame = NextFrame();
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 400);
  constexpr std::uint32_t kGrey = 0xAAAAAA;
  // One column more than the prompt's 18 characters, so that the cell after it is checked to be
  // blank.
  for (std::size_t column = 0; column < prompt.size() + 1; ++column) {
    const std::uint8_t code =
        column < prompt.size() ? static_cast<std::uint8_t>(prompt[column]) : ' ';
    for (int line = 0; line < 16; ++line) {
      const std::uint8_t pattern = kRomFont8x16[code * 16u + static_cast<unsigned>(line)];
      for (int dot = 0; dot < 9; ++dot) {
        // The font's bit 7 is the leftmost dot. Cells are 9 dots wide but patterns only 8, and the
        // ninth dot stays black for the characters of the prompt.
        const bool set = dot < 8 && ((pattern << dot) & 0x80) != 0;
        ASSERT_EQ(frame.pixels[static_cast<std::size_t>(line) * 720 + column * 9 + dot],
                  set ? kGrey : 0u)
            << "column " << column << " line " << line << " dot " << dot;
      }
    }
  }
  EXPECT_EQ(Int10(0x0300).dx, 0x0100);  // the cursor at the start of the next line
  EXPECT_EQ(Cell(0, 0), 0x0700 | 'C');
  EXPECT_EQ(Cell(1, 0), 0x0720);
}

TEST_F(VideoBiosTest, SetMode3ProgramsTheChipClearsMemoryAndFillsTheDataArea) {
  PutCell(5, 5, 0x1E41);
  // Narrows the PEL mask first, so that reading FFh after the call proves the mode set restored
  // it.
  vga_->WritePort(0x3C6, 0x0F);
  Int10(0x0003);
  const VgaRegisters& registers = vga_->registers();
  EXPECT_EQ(registers.misc, kMode03Registers.misc);
  EXPECT_EQ(registers.sequencer, kMode03Registers.sequencer);
  EXPECT_EQ(registers.crtc, kMode03Registers.crtc);
  EXPECT_EQ(registers.graphics, kMode03Registers.graphics);
  EXPECT_EQ(registers.attribute, kMode03Registers.attribute);
  EXPECT_TRUE(registers.palette_address_source());
  EXPECT_EQ(vga_->dac().pel_mask(), 0xFF);
  EXPECT_EQ(vga_->dac().entry(0x14), (std::array<std::uint8_t, 3>{0x2A, 0x15, 0x00}));
  EXPECT_EQ(vga_->dac().entry(0x3F), (std::array<std::uint8_t, 3>{0x3F, 0x3F, 0x3F}));
  // Samples 64 of the 16384 cells in the 32 KiB of text memory: 0, 257, 514 and so on up to 16191.
  for (int cell = 0; cell < 0x4000; cell += 257) {
    ASSERT_EQ(machine_->memory().ReadWord(0xB8000 + 2u * static_cast<unsigned>(cell)), 0x0720);
  }
  EXPECT_EQ(vga_->planes().plane_byte(2, 'A' * 32 + 5), kRomFont8x16['A' * 16 + 5]);
  EXPECT_EQ(Data(bda::kVideoMode), 0x03);
  EXPECT_EQ(DataWord(bda::kColumns), 80);
  // A page takes 4096 bytes, more than the 80 * 25 * 2 = 4000 its cells fill.
  EXPECT_EQ(DataWord(bda::kPageSize), 0x1000);
  EXPECT_EQ(DataWord(bda::kPageOffset), 0);
  EXPECT_EQ(DataWord(bda::kCursorPositions), 0);
  EXPECT_EQ(DataWord(bda::kCursorShape), 0x0D0E);
  EXPECT_EQ(Data(bda::kActivePage), 0);
  EXPECT_EQ(DataWord(bda::kCrtcPort), 0x3D4);
  // The data area holds the number of the last row, one less than the 25 rows shown.
  EXPECT_EQ(Data(bda::kRows), 24);
  EXPECT_EQ(DataWord(bda::kCharacterHeight), 16);
}

TEST_F(VideoBiosTest, SetMode13hAndTheKeepMemoryBit) {
  Int10(0x0013);
  EXPECT_EQ(vga_->registers().crtc, kMode13Registers.crtc);
  EXPECT_EQ(vga_->registers().attribute[0x10], 0x41);
  EXPECT_EQ(vga_->dac().entry(0x20), (std::array<std::uint8_t, 3>{0x00, 0x00, 0x3F}));
  EXPECT_EQ(vga_->dac().entry(0x1F), (std::array<std::uint8_t, 3>{0x3F, 0x3F, 0x3F}));
  EXPECT_EQ(Data(bda::kVideoMode), 0x13);
  EXPECT_EQ(DataWord(bda::kColumns), 40);
  EXPECT_EQ(DataWord(bda::kCharacterHeight), 8);
  // AH carries the columns, 28h = 40, and AL the mode.
  EXPECT_EQ(Int10(0x0F00).ax, 0x2813);
  machine_->memory().Write(0xA1234, 0x77);
  Int10(0x0093);  // bit 7: memory kept
  EXPECT_EQ(machine_->memory().Read(0xA1234), 0x77);
  EXPECT_EQ(Int10(0x0F00).al(), 0x93);
  // The same mode without bit 7 must clear the byte that the call before it kept.
  Int10(0x0013);
  EXPECT_EQ(machine_->memory().Read(0xA1234), 0x00);
}

TEST_F(VideoBiosTest, UnsupportedModeChangesNothing) {
  PutCell(0, 0, 0x1F41);
  // Mode 12h stands for the unsupported ones; both the stored mode and the marked cell must
  // survive it.
  Int10(0x0012);
  EXPECT_EQ(Data(bda::kVideoMode), 0x03);
  EXPECT_EQ(Cell(0, 0), 0x1F41);
}

TEST_F(VideoBiosTest, ModeSetTakesItsTime) {
  const Picoseconds before = machine_->now_ps();
  Int10(0x0003);
  // An exact comparison works because time here is the machine's own clock, not the host's.
  EXPECT_EQ(machine_->now_ps() - before, kVideoModeSetTime);
}

TEST_F(VideoBiosTest, CursorShapeAndHiding) {
  Int10(0x0100, 0, 0x0607);
  EXPECT_EQ(Crtc(0x0A), 0x06);
  EXPECT_EQ(Crtc(0x0B), 0x07);
  EXPECT_EQ(DataWord(bda::kCursorShape), 0x0607);
  // Bit 5 of the start line turns the cursor off. It has to reach CRTC 0Ah and also come back in
  // CX.
  Int10(0x0100, 0, 0x2000);
  EXPECT_EQ(Crtc(0x0A), 0x20);
  EXPECT_EQ(Crtc(0x0B), 0x00);
  EXPECT_EQ(Int10(0x0300).cx, 0x2000);
}

TEST_F(VideoBiosTest, CursorPositionGoesToTheDataAreaAndTheCrtc) {
  Int10(0x0200, 0x0000, 0, 0x0C28);  // row 12, column 40
  EXPECT_EQ(DataWord(bda::kCursorPositions), 0x0C28);
  // The CRTC takes a cell number, not a row and column: 12 * 80 + 40 = 1000 = 03E8h, so 0Eh holds
  // 03h and 0Fh holds E8h.
  EXPECT_EQ((Crtc(0x0E) << 8) | Crtc(0x0F), 12 * 80 + 40);
  EXPECT_EQ(Int10(0x0300).dx, 0x0C28);
  Int10(0x0200, 0x0100, 0, 0x0305);  // page 1: the data area only
  EXPECT_EQ(DataWord(bda::kCursorPositions + 2), 0x0305);
  EXPECT_EQ((Crtc(0x0E) << 8) | Crtc(0x0F), 12 * 80 + 40);
}

TEST_F(VideoBiosTest, ScrollUpMovesTheWindowAndBlanksWithTheAttribute) {
  // Each row gets its own letter, 'A' to 'Y', so a letter found later tells which row it came
  // from.
  for (int row = 0; row < 25; ++row)
    PutCell(row, 10, static_cast<std::uint16_t>(0x0700 | ('A' + row)));
  Int10(0x0602, 0x1E00, 0x0505, 0x0A14);  // two lines, rows 5-10, columns 5-20
  // Row 5 takes row 7's 'H' and row 8 takes row 10's 'K'; rows 9 and 10 have no source inside the
  // window and are blanked with BH's attribute.
  EXPECT_EQ(Cell(5, 10), 0x0700 | 'H');
  EXPECT_EQ(Cell(8, 10), 0x0700 | 'K');
  EXPECT_EQ(Cell(9, 10), 0x1E20);
  EXPECT_EQ(Cell(10, 10), 0x1E20);
  EXPECT_EQ(Cell(11, 10), 0x0700 | 'L');  // outside the window
  EXPECT_EQ(Cell(4, 10), 0x0700 | 'E');
  Int10(0x0600, 0x4F00, 0x0000, 0x184F);  // AL = 0: the whole screen cleared
  EXPECT_EQ(Cell(0, 0), 0x4F20);
  EXPECT_EQ(Cell(24, 79), 0x4F20);
}

TEST_F(VideoBiosTest, WriteAndReadCharacterAtTheCursor) {
  Int10(0x0200, 0, 0, 0x0203);
  Int10(0x0941, 0x001F, 3);  // 'A' in 1Fh three times
  EXPECT_EQ(Cell(2, 3), 0x1F41);
  EXPECT_EQ(Cell(2, 5), 0x1F41);
  // Three copies fill columns 3 to 5, so column 6 must still be blank.
  EXPECT_EQ(Cell(2, 6), 0x0720);
  EXPECT_EQ(Int10(0x0300).dx, 0x0203);  // the cursor stays
  EXPECT_EQ(Int10(0x0800).ax, 0x1F41);
}

TEST_F(VideoBiosTest, TeletypeWritesWrapsAndScrolls) {
  Int10(0x0200, 0, 0, 0x184E);  // row 24, column 78
  PutCell(24, 78, 0x1700);
  // 'X' and 'Y' mark the top two rows: once the page scrolls by one line, 'Y' stands in row 0.
  PutCell(0, 0, 0x0758);
  PutCell(1, 0, 0x0759);
  Int10(0x0E41);  // keeps the cell's attribute
  EXPECT_EQ(Cell(24, 78), 0x1741);
  Int10(0x0E42);  // the last column: the cursor wraps off the bottom and the page scrolls
  EXPECT_EQ(Int10(0x0300).dx, 0x1800);
  EXPECT_EQ(Cell(0, 0), 0x0759);
  // The 'B' was written in row 24 before the scroll carried it up to row 23.
  EXPECT_EQ(Cell(23, 79), 0x0742);
  // Carriage return has nothing to move at column 0, and line feed on the last row scrolls again,
  // so the cursor stays at row 24, column 0.
  Int10(0x0E0D);
  Int10(0x0E0A);
  EXPECT_EQ(Int10(0x0300).dx, 0x1800);
  Int10(0x0E43);
  // Backspace only moves the cursor back; the 'C' stays in its cell.
  Int10(0x0E08);
  EXPECT_EQ(Int10(0x0300).dx, 0x1800);
  EXPECT_EQ(Cell(24, 0), 0x0743);
}

TEST_F(VideoBiosTest, GetModeReportsModeColumnsAndPage) {
  const Registers result = Int10(0x0F00);
  EXPECT_EQ(result.al(), 0x03);
  EXPECT_EQ(result.ah(), 80);
  EXPECT_EQ(result.bh(), 0);
}

TEST_F(VideoBiosTest, DisplayCombinationOnTheVga) {
  const Registers result = Int10(0x1A00);
  // AL returning the function number marks the call as supported, and only then does BL hold a
  // display code.
  EXPECT_EQ(result.al(), 0x1A);
  EXPECT_EQ(result.bl(), 0x08);
}

class EgaVideoBiosTest : public VideoBiosTest {
 protected:
  EgaVideoBiosTest() : VideoBiosTest(DisplayAdapter::kEga) {}
};

TEST_F(EgaVideoBiosTest, DisplayCombinationIsNotSupported) {
  // BX goes in with a recognisable value so that an unsupported call can be seen to leave it
  // alone.
  const Registers result = Int10(0x1A00, 0x1234);
  EXPECT_EQ(result.al(), 0x00);
  EXPECT_EQ(result.bx, 0x1234);
}

// A font of `height` lines a character, character c's line l being c ^ l, placed in memory.
class FontLoadTest : public VideoBiosTest {
 protected:
  Registers LoadFont(std::uint8_t function, int height, int block, int count, int first,
                     FarPointer font = {0x2000, 0x0010}) {
    for (int i = 0; i < count * height; ++i) {
      machine_->memory()
          .ram()[Memory::Linear(font.segment, static_cast<std::uint16_t>(font.offset + i))] =
          static_cast<std::uint8_t>((first + i / height) ^ (i % height));
    }
    Registers registers;
    registers.ax = static_cast<std::uint16_t>(0x1100 | function);
    registers.bx = static_cast<std::uint16_t>((height << 8) | block);
    registers.cx = static_cast<std::uint16_t>(count);
    registers.dx = static_cast<std::uint16_t>(first);
    registers.es = font.segment;
    registers.bp = font.offset;
    machine_->CallInterrupt(0x10, registers);
    return registers;
  }
};

TEST_F(FontLoadTest, LoadsPatternsIntoTheBlockAndLeavesTheRestAlone) {
  const std::uint8_t untouched = vga_->planes().plane_byte(2, 0xFF * 32);
  // 255 characters cover codes 00h to FEh, which leaves FFh as the one that must not change.
  LoadFont(0x10, 16, 0, 255, 0);
  EXPECT_EQ(vga_->planes().plane_byte(2, 'A' * 32 + 3), 'A' ^ 3);
  EXPECT_EQ(vga_->planes().plane_byte(2, 0xFE * 32 + 15), 0xFE ^ 15);
  EXPECT_EQ(vga_->planes().plane_byte(2, 0xFF * 32), untouched);
  LoadFont(0x00, 8, 1, 2, 0x41);  // block 1 lies at 16 KiB
  EXPECT_EQ(vga_->planes().plane_byte(2, 0x4000 + 0x42 * 32 + 7), 0x42 ^ 7);
}

TEST_F(FontLoadTest, PatternsAtTheEndOfMemoryWrapWithinTheirSegment) {
  // 'A' at FFFF:FFF0 (linear FFE0h), 'B' past the offset's end at FFFF:0000 (linear FFFF0h).
  LoadFont(0x00, 16, 0, 2, 'A', {0xFFFF, 0xFFF0});
  EXPECT_EQ(vga_->planes().plane_byte(2, 'A' * 32 + 15), 'A' ^ 15);
  EXPECT_EQ(vga_->planes().plane_byte(2, 'B' * 32 + 15), 'B' ^ 15);
  // A count and a size far past the end of memory read only what the characters hold.
  Registers registers;
  registers.ax = 0x1100;
  registers.bx = 0xFF00;
  registers.cx = 0xFFFF;
  registers.es = 0xFFFF;
  registers.bp = 0xFFFF;
  // No expectation follows; the call has only to return.
  machine_->CallInterrupt(0x10, registers);
}

TEST_F(FontLoadTest, SixteenLinesKeepTheGeometryAndShowTheCursor) {
  Int10(0x0100, 0, 0x2000);
  LoadFont(0x10, 16, 0, 255, 0);
  // The low five bits hold the character height less one, 0Fh for 16 lines.
  EXPECT_EQ(Crtc(0x09), 0x4F);
  // The last displayed line, 399 = 18Fh, is split: 8Fh here, and its bit 8 in bit 1 of CRTC 07h.
  EXPECT_EQ(Crtc(0x12), 0x8F);
  EXPECT_EQ(Crtc(0x07), 0x1F);
  EXPECT_EQ(Crtc(0x0A), 0x0D);  // visible again
  EXPECT_EQ(Crtc(0x0B), 0x0E);
  EXPECT_EQ(Crtc(0x14), 0x1F);  // no underline in a colour mode
  EXPECT_EQ(Data(bda::kRows), 24);
  EXPECT_EQ(DataWord(bda::kCharacterHeight), 16);
  EXPECT_EQ(DataWord(bda::kCursorShape), 0x0D0E);
}

TEST_F(FontLoadTest, EightLinesGiveFiftyRows) {
  LoadFont(0x10, 8, 0, 256, 0);
  EXPECT_EQ(Crtc(0x09) & 0x1F, 7);
  // The 400 lines stay, and 400 / 8 = 50 rows, stored as 49.
  EXPECT_EQ(vga_->registers().vertical_display_end(), 399);
  EXPECT_EQ(Crtc(0x0A), 0x06);
  EXPECT_EQ(Crtc(0x0B), 0x07);
  EXPECT_EQ(Data(bda::kRows), 49);
  EXPECT_EQ(DataWord(bda::kCharacterHeight), 8);
}

TEST_F(FontLoadTest, FourteenLinesCutTheDisplayToWholeRows) {
  LoadFont(0x10, 14, 0, 256, 0);
  EXPECT_EQ(Crtc(0x09) & 0x1F, 13);
  EXPECT_EQ(vga_->registers().vertical_display_end(), 28 * 14 - 1);
  EXPECT_EQ(Crtc(0x0A), 0x0B);
  EXPECT_EQ(Crtc(0x0B), 0x0C);
  EXPECT_EQ(Data(bda::kRows), 27);
}

}  // namespace
}  // namespace pc::testing
