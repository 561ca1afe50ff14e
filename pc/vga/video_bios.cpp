// SPDX-License-Identifier: GPL-2.0-or-later
// int 10h's dispatch, the mode set, get mode and the display combination code, and the BIOS
// data area fields the video BIOS keeps.
#include "pc/vga/video_bios.h"

#include <algorithm>
#include <vector>

#include "pc/bios/bios.h"
#include "pc/bios/bios_data_area.h"
#include "pc/core/hex.h"
#include "pc/core/machine.h"
#include "pc/vga/vga.h"

namespace pc {
namespace {

// 0087h, the EGA/VGA control byte: bit 7 records a mode set that kept video memory.
constexpr std::uint16_t kVideoControl = 0x87;

}  // namespace

// The handler captures `this`, so the object must stay at its address for as long as the machine
// can run int 10h.
VideoBios::VideoBios(Machine& machine, Vga& vga) : machine_(machine), vga_(vga) {
  machine_.interrupts().RegisterCode(kBiosVideoEntry,
                                     [this](Registers& registers) { Service(registers); });
  machine_.interrupts().SetVector(0x10, kBiosVideoEntry);
  ShowPowerOnScreen();
}

// Arguments and results both travel in `registers`. A case that breaks is charged the common
// service time at the end; one that returns has already charged its own. An unknown function
// changes no register but still takes time.
void VideoBios::Service(Registers& registers) {
  switch (registers.ah()) {
    case 0x00:  // set mode
      machine_.Advance(SetMode(registers.al()) ? kVideoModeSetTime : kVideoServiceTime);
      return;
    case 0x01:  // set cursor shape
      SetCursorShape(registers.cx);
      break;
    case 0x02:  // set cursor position
      SetCursorPosition(registers.bh() & 7, registers.dh(), registers.dl());
      break;
    case 0x03: {  // get cursor position and shape
      // Each page has one word, row in the high byte and column in the low, so it goes to DH:DL
      // unchanged. Page 3's word lies 6 bytes into the table.
      const std::uint16_t position =
          DataWord(static_cast<std::uint16_t>(bda::kCursorPositions + 2 * (registers.bh() & 7)));
      registers.dx = position;
      registers.cx = DataWord(bda::kCursorShape);
      break;
    }
    case 0x06:  // scroll up
    case 0x07:  // scroll down
      Scroll(registers.ah() == 0x06, registers.al(), registers.bh(), registers.ch(), registers.cl(),
             registers.dh(), registers.dl());
      machine_.Advance(kVideoScrollTime);
      return;
    case 0x08: {  // read character and attribute at the cursor
      const int page = registers.bh() & 7;
      const std::uint16_t position =
          DataWord(static_cast<std::uint16_t>(bda::kCursorPositions + 2 * page));
      registers.ax = TextMode() ? ReadCell(page, position >> 8, position & 0xFF) : 0;
      break;
    }
    case 0x09:  // write character and attribute at the cursor
      WriteCharacters(registers.bh() & 7, registers.al(), registers.bl(), registers.cx, false);
      break;
    case 0x0E:  // teletype output
      Teletype(registers.al());
      break;
    case 0x0F:  // get mode
      // Bit 7 repeats the keep-memory flag of the last mode set: after a set with AL = 83h, this
      // returns 83h.
      registers.set_al(
          static_cast<std::uint8_t>(Data(bda::kVideoMode) | (Data(kVideoControl) & 0x80)));
      registers.set_ah(static_cast<std::uint8_t>(Columns()));
      registers.set_bh(Data(bda::kActivePage));
      break;
    case 0x11: {  // character generator
      const std::uint8_t function = registers.al();
      if (function == 0x00 || function == 0x10) {
        // The patterns are read through ES:BP as the BIOS's own loop does: the offset wraps in
        // its segment, the address at 1 MiB.
        const int characters = std::clamp(256 - registers.dx, 0, static_cast<int>(registers.cx));
        // Sized for the characters that fit below code 256: DX = F0h with CX = 20h gives 16
        // characters of BH bytes each, and DX of 100h or more gives an empty buffer.
        std::vector<std::uint8_t> patterns(static_cast<std::size_t>(characters) * registers.bh());
        for (std::size_t i = 0; i < patterns.size(); ++i) {
          patterns[i] = machine_.memory().ram()[Memory::Linear(
              registers.es, static_cast<std::uint16_t>(registers.bp + i))];
        }
        LoadFont(patterns.data(), registers.bh(), registers.bl(), registers.cx, registers.dx);
        if (function == 0x10) SetCharacterHeight(registers.bh());
      } else if (function == 0x04 || function == 0x14) {
        LoadRomFont(registers.bl());
        if (function == 0x14) SetCharacterHeight(16);
      }
      machine_.Advance(kVideoFontLoadTime);
      return;
    }
    case 0x1A:  // display combination code, a VGA function
      // AL = 1Ah on return tells the caller that the function exists, so with another adapter or
      // subfunction the registers stay untouched.
      if (registers.al() == 0x00 && machine_.profile().display == DisplayAdapter::kVga) {
        registers.set_al(0x1A);
        registers.bx = 0x0008;  // active: VGA with a colour analog display; no other
      }
      break;
    default:
      break;
  }
  machine_.Advance(kVideoServiceTime);
}

// The mode is looked up before anything is touched, so an unsupported one leaves screen and data
// area as they were. The registers must be programmed before the clear, because they decide which
// planes a CPU store reaches.
bool VideoBios::SetMode(std::uint8_t mode_and_flag) {
  const std::uint8_t mode = mode_and_flag & 0x7F;
  const VideoModeInfo* info = FindVideoMode(mode);
  if (info == nullptr) {
    if (machine_.logging())
      machine_.Log("int 10h: video mode " + Hex(mode, 2) + "h is not supported");
    return false;
  }
  ProgramRegisters(*info->registers);
  LoadPalette(*info->palette);

  const bool keep_memory = (mode_and_flag & 0x80) != 0;
  const std::uint32_t window = Memory::Linear(info->segment, 0);
  if (!keep_memory) {
    // Through the CPU's view of the new mode, as the BIOS's own stores go.
    if (info->text) {
      // 4000h cells of two bytes cover 32 KiB; 0720h is a space (20h) in the low byte with
      // attribute 07h in the high one.
      for (std::uint32_t cell = 0; cell < 0x4000; ++cell)
        machine_.memory().WriteWord(window + 2 * cell, 0x0720);
    } else {
      for (std::uint32_t offset = 0; offset < 0x10000; ++offset)
        machine_.memory().Write(window + offset, 0);
    }
  }
  // Done even when memory is kept, since a graphics mode may have left pixels in plane 2, where
  // the character maps lie.
  if (info->text) LoadRomFont(0);

  SetData(bda::kVideoMode, mode);
  SetDataWord(bda::kColumns, info->columns);
  SetDataWord(bda::kPageSize, info->page_size_bytes);
  SetDataWord(bda::kPageOffset, 0);
  for (int page = 0; page < 8; ++page) {
    SetDataWord(static_cast<std::uint16_t>(bda::kCursorPositions + 2 * page), 0);
  }
  // Start scan line in the high byte and end in the low, the layout function 03h hands back in CX.
  SetDataWord(bda::kCursorShape, static_cast<std::uint16_t>((info->registers->crtc[0x0A] << 8) |
                                                            info->registers->crtc[0x0B]));
  SetData(bda::kActivePage, 0);
  SetDataWord(bda::kCrtcPort, 0x3D4);
  // Stored as the last row's number, 24 for 25 rows; Rows() adds the one back.
  SetData(bda::kRows, static_cast<std::uint8_t>(info->rows - 1));
  SetDataWord(bda::kCharacterHeight, info->character_height);
  SetData(kVideoControl,
          static_cast<std::uint8_t>((Data(kVideoControl) & 0x7F) | (keep_memory ? 0x80 : 0x00)));
  return true;
}

// Everything goes through the ports, so the VGA's own rules apply. Misc output has to precede the
// CRTC: 3D4h/3D5h answer only with colour addressing selected, which the set's misc value must
// therefore do.
void VideoBios::ProgramRegisters(const VgaRegisterSet& set) {
  machine_.OutFromFirmware(0x3C4, 0x00);
  machine_.OutFromFirmware(0x3C5, 0x01);  // synchronous reset while the clocks change
  for (std::uint8_t index = 1; index < kSequencerRegisterCount; ++index) {
    machine_.OutFromFirmware(0x3C4, index);
    machine_.OutFromFirmware(0x3C5, set.sequencer[index]);
  }
  machine_.OutFromFirmware(0x3C2, set.misc);
  machine_.OutFromFirmware(0x3C4, 0x00);
  machine_.OutFromFirmware(0x3C5, set.sequencer[0]);

  // With bit 7 of 11h set, writes to 00h-07h would be dropped, save for the line compare bit. The
  // loop reaches 11h after those registers and puts the set's own protection bit in place.
  WriteCrtc(0x11, static_cast<std::uint8_t>(ReadCrtc(0x11) & 0x7F));
  for (std::uint8_t index = 0; index < kCrtcRegisterCount; ++index) {
    WriteCrtc(index, set.crtc[index]);
  }
  for (std::uint8_t index = 0; index < kGraphicsRegisterCount; ++index) {
    machine_.OutFromFirmware(0x3CE, index);
    machine_.OutFromFirmware(0x3CF, set.graphics[index]);
  }
  // Were the flip-flop left expecting data, the first index would be stored as a value and every
  // later pair would be swapped.
  machine_.InFromFirmware(0x3DA);  // the attribute flip-flop to its index state
  for (std::uint8_t index = 0; index < kAttributeRegisterCount; ++index) {
    machine_.OutFromFirmware(0x3C0, index);
    machine_.OutFromFirmware(0x3C0, set.attribute[index]);
  }
  // This single write leaves the flip-flop expecting data, so whoever uses 3C0h next must read
  // 3DAh first.
  machine_.OutFromFirmware(0x3C0, 0x20);  // the palette back to the display
}

// The write index is set once; the DAC moves to the next entry by itself after three components.
void VideoBios::LoadPalette(const DacPalette& palette) {
  machine_.OutFromFirmware(0x3C6, 0xFF);
  machine_.OutFromFirmware(0x3C8, 0x00);
  for (const auto& colour : palette) {
    for (const std::uint8_t component : colour) machine_.OutFromFirmware(0x3C9, component);
  }
}

void VideoBios::WriteCrtc(std::uint8_t index, std::uint8_t value) {
  machine_.OutFromFirmware(0x3D4, index);
  machine_.OutFromFirmware(0x3D5, value);
}

// Leaves the CRTC index at `index`, as WriteCrtc does; a caller relying on the earlier selection
// must restore it.
std::uint8_t VideoBios::ReadCrtc(std::uint8_t index) {
  machine_.OutFromFirmware(0x3D4, index);
  return machine_.InFromFirmware(0x3D5);
}

std::uint8_t VideoBios::Data(std::uint16_t offset) const {
  return machine_.memory().ram()[bda::kBase + offset];
}
// Low byte first, as the CPU stores words, so programs can read these fields directly.
std::uint16_t VideoBios::DataWord(std::uint16_t offset) const {
  return static_cast<std::uint16_t>(Data(offset) |
                                    (Data(static_cast<std::uint16_t>(offset + 1)) << 8));
}
void VideoBios::SetData(std::uint16_t offset, std::uint8_t value) {
  machine_.memory().ram()[bda::kBase + offset] = value;
}
void VideoBios::SetDataWord(std::uint16_t offset, std::uint16_t value) {
  SetData(offset, static_cast<std::uint8_t>(value));
  SetData(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

// Follows the mode byte in the data area, not the VGA's registers; a mode missing from the table
// counts as not text.
bool VideoBios::TextMode() const {
  const VideoModeInfo* info = FindVideoMode(Data(bda::kVideoMode));
  return info != nullptr && info->text;
}
int VideoBios::Columns() const {
  return DataWord(bda::kColumns);
}
int VideoBios::Rows() const {
  return Data(bda::kRows) + 1;
}

}  // namespace pc
