// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the VGA's state for dumps, without disturbing it.
#include "host/record/dump/vga_state.h"

#include "pc/vga/vga.h"

namespace record {

std::vector<std::uint8_t> ReadVideoWindow(pc::Machine& machine) {
  std::vector<std::uint8_t> window(0x20000);
  const pc::Vga* vga = machine.FindComponent<pc::Vga>();
  for (std::uint32_t i = 0; i < window.size(); ++i) {
    window[i] = vga ? vga->PeekVideoMemory(i) : machine.memory().ram()[0xA0000 + i];
  }
  return window;
}

std::vector<std::uint8_t> ReadVideoPlanes(pc::Machine& machine) {
  const pc::Vga* vga = machine.FindComponent<pc::Vga>();
  return vga ? vga->PlaneBytes() : std::vector<std::uint8_t>{};
}

std::string DescribeVgaRegisters(pc::Machine& machine) {
  const pc::Vga* vga = machine.FindComponent<pc::Vga>();
  return vga ? vga->RegistersJson() : std::string{};
}

}  // namespace record
