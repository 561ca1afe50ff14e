// SPDX-License-Identifier: GPL-2.0-or-later
// A plain VGA picture for tests to hold the real one against: each dot worked out on its own,
// straight from the registers, the planes and the DAC as they stand when its line begins, with
// no caches and no shortcuts. Slow, and meant to be obviously right.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/vga/vga.h"

namespace pc::testing {

class ReferenceRenderer {
 public:
  explicit ReferenceRenderer(const Vga& vga) : vga_(vga) {}

  // At the start of the vertical retrace: the start address for the next frame.
  void LatchStartAddress();
  // At the start of frame `number`: its size from the VGA's timing, and the values the CRTC and
  // attribute controller latch for a frame.
  void StartFrame(std::uint64_t number);
  // At the start of display line `line`: its dots from the state of the moment, then the row
  // counters on to the next line.
  void DrawLine(int line);

  // The CRTC's address counter at the start of the character row of the line drawn next.
  std::uint16_t row_start() const { return row_start_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  // The DAC entry of each dot, 0 where the screen is off.
  const std::vector<std::uint8_t>& indexes() const { return indexes_; }

 private:
  // Each gives the DAC entry a dot shows, or -1 for black without one (a screen turned off, a dot
  // past the line's fetch).
  int Dot(int x) const;
  int TextDot(int clock, int dot) const;
  int GraphicsDot(int clock, int dot) const;
  // The plane address the display fetches at character clock `clock` of the current line.
  std::uint32_t FetchAddress(int clock) const;
  // A 4-bit attribute input through the palette and colour select to its DAC entry.
  int Colour16(int input) const;
  // The entry a colour index looks up: the PEL mask applied.
  int Entry(int index) const;
  std::uint8_t Plane(int plane, std::uint32_t address) const {
    return vga_.planes().plane_byte(plane, address);
  }

  const Vga& vga_;
  int width_ = 0;
  int height_ = 0;
  int characters_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::vector<std::uint8_t> indexes_;
  std::uint64_t frame_number_ = 0;
  std::uint16_t start_address_ = 0;
  int line_compare_ = 0;
  int pixel_panning_ = 0;
  std::uint16_t row_start_ = 0;
  int row_scan_ = 0;
  bool second_scan_ = false;
};

}  // namespace pc::testing
