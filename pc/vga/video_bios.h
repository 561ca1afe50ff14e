// SPDX-License-Identifier: GPL-2.0-or-later
// The video BIOS, int 10h at F000:F065: mode set (03h, 13h), cursor shape and position, scroll,
// character reads and writes, teletype output, get mode, font loads and (VGA only) the display
// combination code; and the power-on screen it leaves: mode 3 with a DOS prompt.
//
// Functions (AH, with AL for the groups):
//   00h set mode AL (bit 7: keep memory)      01h cursor shape CH-CL (CH bit 5 hides it)
//   02h/03h set/get cursor position DH, DL of page BH
//   06h/07h scroll window CH,CL-DH,DL up/down AL lines (0 clears) with attribute BH
//   08h read character AL and attribute AH at the cursor of page BH
//   09h write AL with attribute BL CX times at the cursor   0Eh teletype AL
//   0Fh get mode: AL mode, AH columns, BH page
//   11h AL=00h/10h user font (BH bytes a character, BL block, CX count, DX first, ES:BP), 10h
//       re-programming the character height; AL=04h/14h the ROM 8 x 16 font likewise
//   1Ah AL=00h display combination: AL = 1Ah, BL = 08h (VGA colour); not on the EGA profile
//
// Sources: the IBM PS/2 and PC BIOS Interface Technical Reference and Ralf Brown's Interrupt
// List for int 10h and the video fields of the data area; the register values of the modes are
// in mode_tables.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "pc/core/devices.h"
#include "pc/core/registers.h"
#include "pc/core/time.h"
#include "pc/vga/mode_tables.h"

namespace pc {

class Machine;
class Vga;

// Machine time the services take: registers, DAC and a cleared 32 KiB for a mode set, a font's
// 4 KiB for a font load, a window's worth of words for a scroll.
inline constexpr Picoseconds kVideoServiceTime = Microseconds(10);
inline constexpr Picoseconds kVideoScrollTime = Microseconds(400);
inline constexpr Picoseconds kVideoFontLoadTime = Milliseconds(2);
inline constexpr Picoseconds kVideoModeSetTime = Milliseconds(12);

// Its definition is spread over four files:
//   video_bios.cpp       int 10h's dispatch, mode set, get mode, display combination, data area
//   video_bios_text.cpp  cursor, scrolling, character reads and writes, teletype
//   video_bios_font.cpp  font loads and the character height that follows them
//   power_on_screen.cpp  the power-on screen: mode 3 and the DOS prompt
class VideoBios : public Component {
 public:
  // Registers int 10h and leaves the power-on screen.
  VideoBios(Machine& machine, Vga& vga);

  // All it keeps is in the BIOS data area and the chip.
  void SerializeState(StateSerializer& /*state*/) override {}

 private:
  void Service(Registers& registers);
  bool SetMode(std::uint8_t mode_and_flag);
  void LoadFont(const std::uint8_t* patterns, int bytes_per_character, int block, int count,
                int first_code);
  void LoadRomFont(int block);
  void SetCharacterHeight(int height);
  void ShowPowerOnScreen();
  std::string PromptText() const;

  // Text services.
  void SetCursorShape(std::uint16_t shape);
  void SetCursorPosition(int page, int row, int column);
  void Scroll(bool up, int lines, std::uint8_t attribute, int top, int left, int bottom, int right);
  void WriteCharacters(int page, std::uint8_t code, std::uint8_t attribute, int count,
                       bool keep_attribute);
  void Teletype(std::uint8_t code);
  std::uint16_t ReadCell(int page, int row, int column) const;
  void WriteCell(int page, int row, int column, std::uint16_t cell);

  // The chip, through the machine's ports; the BIOS's own accesses cost no time beyond the
  // service's.
  void WriteCrtc(std::uint8_t index, std::uint8_t value);
  std::uint8_t ReadCrtc(std::uint8_t index);
  void ProgramRegisters(const VgaRegisterSet& registers);
  void LoadPalette(const DacPalette& palette);

  // The BIOS data area.
  std::uint8_t Data(std::uint16_t offset) const;
  std::uint16_t DataWord(std::uint16_t offset) const;
  void SetData(std::uint16_t offset, std::uint8_t value);
  void SetDataWord(std::uint16_t offset, std::uint16_t value);
  bool TextMode() const;
  int Columns() const;
  int Rows() const;
  std::uint32_t PageStart(int page) const;

  Machine& machine_;
  Vga& vga_;
};

}  // namespace pc
