// SPDX-License-Identifier: GPL-2.0-or-later
// The DAC and input status 1, port by port.
#include "program/display/palette.h"

#include <array>

#include "pc/program_interface/ports.h"
#include "program/display/vga_ports.h"

// Drives the DAC through its index and data ports, relying on the index advancing by itself: after
// one index write, every three data accesses cover one entry's red, green and blue.
void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  pc::OutPort(kDacWriteIndex, index);
  pc::OutPort(kDacData, red);
  pc::OutPort(kDacData, green);
  pc::OutPort(kDacData, blue);
}

void WaitVerticalRetrace() {
  // Waiting for a retrace to begin and then to end limits FadeToBlack to one step a frame.
  pc::InPortUntil(kInputStatus1, kVerticalRetrace, kVerticalRetrace);
  pc::InPortUntil(kInputStatus1, kVerticalRetrace, 0);
}

void FadeToBlack() {
  std::array<std::uint8_t, 768> palette;
  pc::OutPort(kDacReadIndex, 0);
  for (std::uint8_t& component : palette) component = pc::InPort(kDacData);
  // DAC components are 6 bits wide, so 64 steps bring even 63 to zero; smaller ones arrive earlier
  // and stay there.
  for (int step = 0; step < 64; ++step) {
    WaitVerticalRetrace();
    for (std::uint8_t& component : palette) {
      if (component != 0) --component;
    }
    pc::OutPort(kDacWriteIndex, 0);
    for (std::uint8_t component : palette) pc::OutPort(kDacData, component);
  }
}
