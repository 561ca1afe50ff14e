// SPDX-License-Identifier: GPL-2.0-or-later
// Register writes and the silencing of the chip through the card's ports.
#include "pc/hsc/port_opl.h"

#include "pc/core/machine.h"

namespace pc {
namespace {

// The register offsets of the 18 operators: three groups of six with gaps between them.
constexpr std::uint8_t kOperatorOffsets[18] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                               0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                               0x10, 0x11, 0x12, 0x13, 0x14, 0x15};

}  // namespace

std::uint8_t PortOpl::ReadStatus() {
  return machine_.In(base_port_);
}

void PortOpl::write(int reg, int val) {
  // Index and data are one pair: a tick in between could select another register. So the
  // interrupts wait (PUSHF, CLI ... POPF), as they already do inside the tick handler.
  const bool interrupts_were_enabled = machine_.interrupts().enabled();
  machine_.DisableInterrupts();
  machine_.Out(base_port_, static_cast<std::uint8_t>(reg));
  for (int i = 0; i < kIndexWaitReads; ++i) ReadStatus();
  machine_.Out(static_cast<std::uint16_t>(base_port_ + 1), static_cast<std::uint8_t>(val));
  for (int i = 0; i < kDataWaitReads; ++i) ReadStatus();
  if (interrupts_were_enabled) machine_.EnableInterrupts();
}

void PortOpl::init() {
  // Output level off and the fastest release first, so that nothing keeps sounding after the
  // key-off whatever the instrument's own release was.
  for (const std::uint8_t offset : kOperatorOffsets) {
    write(0x40 + offset, 0x3F);
    write(0x80 + offset, 0x0F);
  }
  for (int channel = 0; channel < 9; ++channel) write(0xB0 + channel, 0x00);
  write(0xBD, 0x00);  // rhythm mode and its drum keys off
}

}  // namespace pc
