// SPDX-License-Identifier: GPL-2.0-or-later
// The raster's shape as the clock and CRTC registers give it, in dots and scan lines.
//
// Registers read:
//   misc b2-3            dot clock: 00 25.175 MHz, 01 28.322 MHz (10/11, an external clock, are
//                        taken as 25.175 MHz)
//   sequencer 01h b0/b3  8 dots a character clock instead of 9 / the dot clock halved
//   CRTC 00h-05h         characters a line (00h + 5), displayed (01h + 1), blanking from 02h for
//                        the 6-bit end in 03h b0-4 and 05h b7, retrace from 04h for the 5-bit end
//                        in 05h b0-4
//   CRTC 06h/07h/09h/10h-12h/15h/16h
//                        lines a frame (vertical total + 2), displayed (display end + 1),
//                        retrace from 10h for the 4-bit end in 11h b0-3, blanking from 15h for
//                        the 8-bit end in 16h
//
// Sources: IBM's VGA Technical Reference and FreeVGA's CRTC page for the counts and how an end
// register's low bits end an interval. The rates follow from the registers alone: for modes 03h
// and 13h they are the documented 31.47 kHz and 70.09 Hz, for the program's 256 x 256 mode
// 57.32 Hz; tests/pc/vga/display_timing_test.cpp holds these register sets to them. They were
// not timed on a real VGA here.
#pragma once

#include <cstdint>

#include "pc/core/time.h"
#include "pc/vga/vga_registers.h"

namespace pc {

inline constexpr std::int64_t kDotClock25MHz = 25'175'000;
inline constexpr std::int64_t kDotClock28MHz = 28'322'000;

// Ends are exclusive and may lie beyond the total, where an interval runs on into the next line
// or frame.
struct DisplayTiming {
  std::int64_t dot_clock_hz = kDotClock25MHz;
  int dots_per_character = 9;
  int characters_per_line = 100;
  int display_characters = 80;
  int horizontal_blanking_start = 80;
  int horizontal_blanking_end = 100;
  int horizontal_retrace_start = 85;
  int horizontal_retrace_end = 97;
  int lines_per_frame = 449;
  int display_lines = 400;
  int vertical_retrace_start = 412;
  int vertical_retrace_end = 414;
  int vertical_blanking_start = 406;
  int vertical_blanking_end = 441;

  int dots_per_line() const { return characters_per_line * dots_per_character; }
  int display_dots() const { return display_characters * dots_per_character; }
  double line_rate_hz() const {
    return static_cast<double>(dot_clock_hz) / static_cast<double>(dots_per_line());
  }
  double frame_rate_hz() const { return line_rate_hz() / lines_per_frame; }
  // When dot `dot` after an epoch begins; the same integer arithmetic gives every beam position.
  Picoseconds DotTime(std::int64_t dot) const { return EventTime(dot, 1, dot_clock_hz); }

  bool operator==(const DisplayTiming&) const = default;
};

DisplayTiming ComputeDisplayTiming(const VgaRegisters& registers);

}  // namespace pc
