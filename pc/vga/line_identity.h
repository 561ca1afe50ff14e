// SPDX-License-Identifier: GPL-2.0-or-later
// What decides a scan line's pixels short of fetching it: where the line stands and the versions
// of everything its fetch reads. Two lines with equal identities show equal pixels, which is what
// lets a frame keep or copy a row without fetching it.
//
// Why equal identities mean equal pixels:
// - The position is the CRTC's counters and the frame's latched values as the line begins; the
//   rest of what the fetch reads is named by three versions, each a count that only grows, so
//   that a version seen twice means nothing it counts changed in between:
//   - `registers`: changes to the registers the fetch reads (the table of
//     display_registers.h); a register outside that table must not change a line's pixels.
//   - `palette`: the DAC's generation (any entry or the PEL mask).
//   - `memory`: the planes' count of writes, or for a 256-colour line whose fetch reads only one
//     run of cells, the newest write in that run. Which of the two a line has follows from the
//     registers, its position and width, all part of the identity, so the two never meet.
// - The fetch also reads the font in plane 2, which memory's version covers, and the frame's
//   blink and cursor phases, which the position holds (left at on where they cannot show).
// The fields compare one by one; nothing is summed, so no version can stand in for another.
#pragma once

#include <cstdint>

namespace pc {

// Where a scan line's fetch stands, as the CRTC's counters have it.
struct ScanLinePosition {
  std::uint16_t row_start = 0;  // the address counter at the start of the character row
  int row_scan = 0;
  int pixel_panning = 0;  // attribute 13h as latched for the frame
  bool cursor_phase_on = true;
  bool blink_phase_on = true;

  bool operator==(const ScanLinePosition&) const = default;
};

struct LineIdentity {
  ScanLinePosition position;
  int characters = 0;  // character clocks displayed
  std::uint64_t registers = 0;
  std::uint64_t palette = 0;
  std::uint64_t memory = 0;

  bool operator==(const LineIdentity&) const = default;
  // Equal but for the palette: the same memory and registers at the same place.
  bool SameButForPalette(const LineIdentity& other) const {
    return position == other.position && characters == other.characters &&
           registers == other.registers && memory == other.memory;
  }
};

}  // namespace pc
