// SPDX-License-Identifier: GPL-2.0-or-later
// What a display adapter shows of its state to a host's dumps, read without disturbing it: the
// one way a host looks into the display beyond its frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class DisplayState {
 public:
  virtual ~DisplayState() = default;
  // What the CPU would read at `offset` from A0000h, leaving the latches alone.
  virtual std::uint8_t PeekVideoMemory(std::uint32_t offset) const = 0;
  // The adapter's memory, plane after plane.
  virtual std::vector<std::uint8_t> PlaneBytes() const = 0;
  // Its registers as a JSON object.
  virtual std::string RegistersJson() const = 0;
};

}  // namespace pc
