// SPDX-License-Identifier: GPL-2.0-or-later
// Building the raster table once, and playing it one DAC write per horizontal blanking.
#include "program/greetings/raster_colours.h"

#include <cmath>
#include <numbers>

#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/ports.h"
#include "program/display/vga_ports.h"

// Fills a table of colours from sine waves and plays its first 381 entries down the screen by
// rewriting one DAC entry while the picture is drawn. The table must be built before a frame is
// shown. Playing a frame busy-waits on the VGA status port, so it holds the processor for most of
// a screen refresh.
std::array<ColourTriple, RasterTableSize> RasterColours;

namespace {

// One wave spans 480 / multiplier entries, so multipliers 2, 4 and 6 repeat every 240, 120 and 80.
// Entry 60 has sines +1, 0 and -1 and becomes {63, 32, 1}.
std::uint8_t Component(int k, int multiplier) {
  const double angle = k * std::numbers::pi * multiplier / 240;
  const int value = 32 + static_cast<int>(32 * std::sin(angle));
  // A sine of exactly +1 or -1 would give 64 or 0; the DAC takes 1..63.
  return static_cast<std::uint8_t>(value < 1 ? 1 : value > 63 ? 63 : value);
}

}  // namespace

void ClearRasterState() {
  RasterColours = {};
}

void BuildRasterColours() {
  RasterColours = {};
  for (int k = 0; k < RasterTableSize; ++k) {
    RasterColours[k] = {Component(k, 2), Component(k, 4), Component(k, 6)};
  }
}

void ShowRasterFrame() {
  // An interrupt handler running between two lines would make the loop miss a blanking and shift
  // the colours below it.
  pc::DisableInterrupts();
  // Waiting first for the retrace to be over makes the next wait catch the start of a retrace, not
  // the middle of one.
  pc::InPortUntil(kInputStatus1, kVerticalRetrace, 0);
  pc::InPortUntil(kInputStatus1, kVerticalRetrace, kVerticalRetrace);
  for (int n = 0; n < RasterLineCount; ++n) {
    const ColourTriple& colour = RasterColours[n];
    pc::OutPort(kDacWriteIndex, RasterColourIndex);
    pc::OutPort(kDacData, colour.red);
    pc::OutPort(kDacData, colour.green);
    pc::InPortUntil(kInputStatus1, kDisplayBlanked, kDisplayBlanked);
    // The DAC takes over a colour at its third write, so red and green can go out during the
    // visible line and blue completes the change in the blanking.
    pc::OutPort(kDacData, colour.blue);
    pc::InPortUntil(kInputStatus1, kDisplayBlanked, kDisplayBlanked);
    pc::InPortUntil(kInputStatus1, kDisplayBlanked, 0);
  }
  pc::EnableInterrupts();
}
