// SPDX-License-Identifier: GPL-2.0-or-later
// Switching to the 256 x 256 mode and setting its pixels.
#include "program/display/mode256.h"

#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/memory.h"
#include "pc/program_interface/ports.h"
#include "program/display/vga_ports.h"

const std::array<RegisterSetting, 25> Mode256Table = {{
    {0x3D4, 0x00, 0x5F},  // horizontal total: 100 character clocks
    {0x3D4, 0x01, 0x3F},  // horizontal display end: 64 displayed
    {0x3D4, 0x02, 0x40},  // start horizontal blanking
    {0x3D4, 0x03, 0x82},  // end horizontal blanking
    {0x3D4, 0x04, 0x4E},  // start horizontal retrace
    {0x3D4, 0x05, 0x9A},  // end horizontal retrace
    {0x3D4, 0x06, 0x23},  // vertical total
    {0x3D4, 0x07, 0xB2},  // overflow
    {0x3D4, 0x08, 0x00},  // preset row scan
    {0x3D4, 0x09, 0x61},  // maximum scan line: each pixel row twice
    {0x3D4, 0x10, 0x0A},  // vertical retrace start
    {0x3D4, 0x11, 0xAC},  // vertical retrace end, registers 00h-07h protected
    {0x3D4, 0x12, 0xFF},  // vertical display end: 512 lines
    {0x3D4, 0x13, 0x20},  // offset: 256 bytes a row
    {0x3D4, 0x14, 0x40},  // underline location: double-word addressing
    {0x3D4, 0x15, 0x07},  // start vertical blanking
    {0x3D4, 0x16, 0x17},  // end vertical blanking
    {0x3D4, 0x17, 0xA3},  // mode control
    {0x3C4, 0x01, 0x01},  // clocking mode: 8-dot characters
    {0x3C4, 0x04, 0x0E},  // memory mode: chain-4
    {0x3CE, 0x05, 0x40},  // graphics mode: 256-colour shift
    {0x3CE, 0x06, 0x05},  // miscellaneous: graphics, A0000h 64K
    {0x3C0, 0x10, 0x41},  // attribute mode control: 8-bit pixels
    {0x3C2, 0x00, 0xE3},  // miscellaneous output: 25 MHz clock, colour addresses
    {0x3C0, 0x13, 0x00},  // horizontal pixel panning
}};

namespace {

constexpr std::uint8_t kVerticalRetraceEnd = 0x11;

void SetCrtcProtection(bool protect) {
  pc::OutPort(kCrtcIndex, kVerticalRetraceEnd);
  std::uint8_t value = pc::InPort(kCrtcData);
  value =
      protect ? static_cast<std::uint8_t>(value | 0x80) : static_cast<std::uint8_t>(value & 0x7F);
  pc::OutPortWord(kCrtcIndex, static_cast<std::uint16_t>((value << 8) | kVerticalRetraceEnd));
}

}  // namespace

void SetMode256() {
  pc::Registers registers;
  registers.ax = 0x0013;
  pc::CallInterrupt(0x10, registers);
  SetCrtcProtection(false);
  for (const RegisterSetting& setting : Mode256Table) {
    if (setting.port == kAttributeController) {
      pc::InPort(kInputStatus1);  // the flip-flop to its index state
      pc::OutPort(kAttributeController, static_cast<std::uint8_t>(setting.index | 0x20));
      pc::OutPort(kAttributeController, setting.value);
    } else if (setting.port == kMiscellaneousOutput || setting.port == kVideoSubsystemEnable) {
      pc::OutPort(setting.port, setting.value);
    } else {
      pc::OutPort(setting.port, setting.index);
      pc::OutPort(static_cast<std::uint16_t>(setting.port + 1), setting.value);
    }
  }
  SetCrtcProtection(true);
}

void PutPixel256(std::uint16_t x, std::uint16_t y, std::uint16_t colour) {
  const auto offset = static_cast<std::uint16_t>(((y & 0xFF) << 8) | (x & 0xFF));
  pc::PokeByte(0xA000, offset, static_cast<std::uint8_t>(colour));
}
