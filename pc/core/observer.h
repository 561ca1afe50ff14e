// SPDX-License-Identifier: GPL-2.0-or-later
// What leaves the machine for a host: finished frames, sound samples and log lines.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pc/core/time.h"

namespace pc {

// The active display area of one frame, row by row, a pixel as 0x00RRGGBB.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  // The DAC entry each dot was drawn from, laid out as `pixels` (0 for a screen turned off, which
  // shows none): the picture's own indexes, which its colours cannot give back once two entries
  // hold one colour.
  std::vector<std::uint8_t> indexes;
  // 1 for each row that may differ from the same row of the frame before, 0 for one known to be
  // the same (every row 1 after a change of size). Lets a host pass on only what changed.
  std::vector<std::uint8_t> rows_changed;
  std::uint64_t number = 0;  // frames counted from power-on, the first being 0
  Picoseconds time_ps = 0;   // when its display ended
  // The display's 256 colours by colour index (0x00RRGGBB) as its display ended, so that a
  // host can save the picture with its indexes.
  std::array<std::uint32_t, 256> palette{};
};

class MachineObserver {
 public:
  virtual ~MachineObserver() = default;
  virtual void OnFrame(const Frame& /*frame*/) {}
  // Mono 16-bit samples at the sound card's rate, in time order, as machine time passes.
  virtual void OnSamples(std::span<const std::int16_t> /*samples*/) {}
  virtual void OnLog(std::string_view /*line*/) {}
};

}  // namespace pc
