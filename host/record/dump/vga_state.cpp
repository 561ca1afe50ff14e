// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the display's state for dumps, through the interface the machine offers for it.
#include "host/record/dump/vga_state.h"

#include "pc/core/display_state.h"

namespace record {

std::vector<std::uint8_t> ReadVideoWindow(pc::Machine& machine) {
  std::vector<std::uint8_t> window(0x20000);
  const pc::DisplayState* vga = machine.FindComponent<pc::DisplayState>();
  for (std::uint32_t i = 0; i < window.size(); ++i) {
    window[i] = vga ? vga->PeekVideoMemory(i) : machine.memory().ram()[0xA0000 + i];
  }
  return window;
}

std::vector<std::uint8_t> ReadVideoPlanes(pc::Machine& machine) {
  const pc::DisplayState* vga = machine.FindComponent<pc::DisplayState>();
  return vga ? vga->PlaneBytes() : std::vector<std::uint8_t>{};
}

std::string DescribeVgaRegisters(pc::Machine& machine) {
  const pc::DisplayState* vga = machine.FindComponent<pc::DisplayState>();
  return vga ? vga->RegistersJson() : std::string{};
}

}  // namespace record
