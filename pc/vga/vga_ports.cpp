// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA's port handlers: index/data pairs, the attribute controller's flip-flop, CRTC write
// protection and the input status registers. Every access first brings the beam up to now, so
// that a change shows from the next scan line the beam begins.
#include <algorithm>
#include <array>

#include "pc/core/machine.h"
#include "pc/vga/display_registers.h"
#include "pc/vga/vga.h"

namespace pc {

bool Vga::IsCrtcPort(std::uint16_t port) const {
  // The CRTC and input status 1 answer at 3Bxh or 3Dxh as misc b0 selects.
  return ((port & 0xFFF0) == 0x3D0) == registers_.colour_addressing();
}

void Vga::CatchUp() {
  if (next_event_ps_ <= machine_.now_ps()) RunUntil(machine_.now_ps());
}

std::uint8_t Vga::ReadInputStatus1() {
  registers_.attribute_flip_flop_data = false;  // a read of input status 1 resets the flip-flop
  return beam_.InputStatus(machine_.now_ps());
}

std::uint8_t Vga::InputStatusPort::ReadPort(std::uint16_t port) {
  vga_.CatchUp();
  return vga_.IsCrtcPort(port) ? vga_.ReadInputStatus1() : 0xFF;
}

std::uint8_t Vga::InputStatusPort::ReadPortSteady(std::uint16_t port,
                                                  Picoseconds& steady_until_ps) {
  const std::uint8_t value = ReadPort(port);
  steady_until_ps = std::min(vga_.beam_.status_until_ps(), vga_.next_event_ps_);
  return value;
}

std::uint8_t Vga::InputStatusPort::ReadPortBitsSteady(std::uint16_t port, std::uint8_t mask,
                                                      Picoseconds& steady_until_ps,
                                                      Picoseconds& bits_steady_until_ps) {
  const std::uint8_t value = ReadPortSteady(port, steady_until_ps);
  bits_steady_until_ps = steady_until_ps;
  if ((mask & 0x01) == 0 && vga_.IsCrtcPort(port))
    bits_steady_until_ps = std::min(vga_.beam_.retrace_bit_until_ps(), vga_.next_event_ps_);
  return value;
}

void Vga::InputStatusPort::WritePort(std::uint16_t port, std::uint8_t value) {
  vga_.WritePort(port, value);
}

std::uint8_t Vga::ReadPort(std::uint16_t port) {
  CatchUp();
  switch (port) {
    case 0x3C0:  // attribute index
      return registers_.attribute_index;
    case 0x3C1: {  // attribute data
      const int index = registers_.attribute_index & 0x1F;
      return index < kAttributeRegisterCount ? registers_.attribute[index] : 0x00;
    }
    case 0x3C2:  // input status 0: b4 monitor sense (a colour display answers)
      return 0x10;
    case 0x3C4:  // sequencer index
      return registers_.sequencer_index;
    case 0x3C5:  // sequencer data
      return registers_.sequencer_index < kSequencerRegisterCount
                 ? registers_.sequencer[registers_.sequencer_index]
                 : 0x00;
    case 0x3C6:  // PEL mask
      return dac_.ReadPelMask();
    case 0x3C7:  // DAC state
      return dac_.ReadState();
    case 0x3C8:  // DAC write index
      return dac_.ReadWriteIndex();
    case 0x3C9:  // DAC data
      return dac_.ReadData();
    case 0x3CA:  // feature control
      return registers_.feature;
    case 0x3CC:  // miscellaneous output
      return registers_.misc;
    case 0x3CE:  // graphics controller index
      return registers_.graphics_index;
    case 0x3CF:  // graphics controller data
      return registers_.graphics_index < kGraphicsRegisterCount
                 ? registers_.graphics[registers_.graphics_index]
                 : 0x00;
    case 0x3B4:
    case 0x3D4:  // CRTC index
      return IsCrtcPort(port) ? registers_.crtc_index : 0xFF;
    case 0x3B5:
    case 0x3D5:  // CRTC data
      if (!IsCrtcPort(port)) return 0xFF;
      return registers_.crtc_index < kCrtcRegisterCount ? registers_.crtc[registers_.crtc_index]
                                                        : 0x00;
    case 0x3BA:
    case 0x3DA:  // input status 1
      return IsCrtcPort(port) ? ReadInputStatus1() : 0xFF;
    default:
      return 0xFF;
  }
}

void Vga::WritePort(std::uint16_t port, std::uint8_t value) {
  CatchUp();
  DrawLinesBegunBy(machine_.now_ps());
  switch (port) {
    case 0x3C0:  // attribute index or data, by the flip-flop
      WriteAttribute(value);
      return;
    case 0x3C2:  // miscellaneous output
      registers_.misc = value;
      ConfigureMemory();
      return;
    case 0x3C4:  // sequencer index
      registers_.sequencer_index = value & 0x07;
      return;
    case 0x3C5:  // sequencer data
      if (registers_.sequencer_index >= kSequencerRegisterCount) return;
      StoreRegister(
          registers_.sequencer[registers_.sequencer_index], value,
          display_registers::Reads(display_registers::kSequencer, registers_.sequencer_index));
      ConfigureMemory();
      return;
    case 0x3C6:  // PEL mask
      dac_.WritePelMask(value);
      return;
    case 0x3C7:  // DAC read index
      dac_.WriteReadIndex(value);
      return;
    case 0x3C8:  // DAC write index
      dac_.WriteWriteIndex(value);
      return;
    case 0x3C9:  // DAC data
      dac_.WriteData(value);
      return;
    case 0x3CE:  // graphics controller index
      registers_.graphics_index = value & 0x0F;
      return;
    case 0x3CF:  // graphics controller data
      if (registers_.graphics_index >= kGraphicsRegisterCount) return;
      registers_.graphics[registers_.graphics_index] = value;
      ConfigureMemory();
      return;
    case 0x3B4:
    case 0x3D4:  // CRTC index
      if (IsCrtcPort(port)) registers_.crtc_index = value & 0x1F;
      return;
    case 0x3B5:
    case 0x3D5:  // CRTC data
      if (IsCrtcPort(port)) WriteCrtc(value);
      return;
    case 0x3BA:
    case 0x3DA:  // feature control
      if (IsCrtcPort(port)) registers_.feature = value;
      return;
    default:
      return;
  }
}

void Vga::StoreRegister(std::uint8_t& stored, std::uint8_t value, bool read_by_lines) {
  if (read_by_lines && stored != value) ++display_registers_version_;
  stored = value;
}

void Vga::WriteAttribute(std::uint8_t value) {
  if (!registers_.attribute_flip_flop_data) {
    // Of the index, only the palette address source bit (b5) shows.
    StoreRegister(
        registers_.attribute_index, value & 0x3F,
        ((registers_.attribute_index ^ value) & display_registers::kAttributeIndexBits) != 0);
  } else {
    const int index = registers_.attribute_index & 0x1F;
    if (index < kAttributeRegisterCount) {
      StoreRegister(registers_.attribute[index],
                    index < 0x10 ? static_cast<std::uint8_t>(value & 0x3F) : value,
                    display_registers::Reads(display_registers::kAttribute, index));
    }
  }
  registers_.attribute_flip_flop_data = !registers_.attribute_flip_flop_data;
}

void Vga::WriteCrtc(std::uint8_t value) {
  const int index = registers_.crtc_index;
  if (index >= kCrtcRegisterCount) return;
  if (index <= 0x07 && (registers_.crtc[0x11] & 0x80)) {
    // Protected: of registers 00h-07h only the line compare bit of the overflow register moves.
    if (index == 0x07) {
      registers_.crtc[0x07] =
          static_cast<std::uint8_t>((registers_.crtc[0x07] & ~0x10) | (value & 0x10));
    }
    return;
  }
  StoreRegister(registers_.crtc[index], value,
                display_registers::Reads(display_registers::kCrtc, index));
}

}  // namespace pc
