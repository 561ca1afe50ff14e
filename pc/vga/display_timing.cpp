// SPDX-License-Identifier: GPL-2.0-or-later
// Horizontal and vertical timing from the clock and CRTC registers.
#include "pc/vga/display_timing.h"

#include <algorithm>

namespace pc {
namespace {

// An end register holds only the low bits of the count at which an interval ends: the interval
// runs from its start to the next count whose low bits match, a full cycle when they already do.
int EndAfter(int start, int end_bits, int bit_count) {
  const int cycle = 1 << bit_count;
  const int width = ((end_bits - start) & (cycle - 1));
  return start + (width == 0 ? cycle : width);
}

}  // namespace

DisplayTiming ComputeDisplayTiming(const VgaRegisters& registers) {
  const auto& crtc = registers.crtc;
  DisplayTiming timing;
  timing.dot_clock_hz = ((registers.misc >> 2) & 3) == 1 ? kDotClock28MHz : kDotClock25MHz;
  if (registers.sequencer[1] & 0x08) timing.dot_clock_hz /= 2;
  timing.dots_per_character = (registers.sequencer[1] & 0x01) ? 8 : 9;

  timing.characters_per_line = crtc[0x00] + 5;
  timing.display_characters = std::min(crtc[0x01] + 1, timing.characters_per_line);
  timing.horizontal_blanking_start = crtc[0x02];
  timing.horizontal_blanking_end =
      EndAfter(crtc[0x02], (crtc[0x03] & 0x1F) | ((crtc[0x05] & 0x80) >> 2), 6);
  timing.horizontal_retrace_start = crtc[0x04];
  timing.horizontal_retrace_end = EndAfter(crtc[0x04], crtc[0x05] & 0x1F, 5);

  timing.lines_per_frame = registers.vertical_total() + 2;
  timing.display_lines = std::min(registers.vertical_display_end() + 1, timing.lines_per_frame);
  timing.vertical_retrace_start = registers.vertical_retrace_start();
  timing.vertical_retrace_end = EndAfter(timing.vertical_retrace_start, crtc[0x11] & 0x0F, 4);
  timing.vertical_blanking_start = registers.vertical_blanking_start();
  timing.vertical_blanking_end = EndAfter(timing.vertical_blanking_start, crtc[0x16], 8);
  return timing;
}

}  // namespace pc
