// SPDX-License-Identifier: GPL-2.0-or-later
// How the CRTC's address counter becomes a plane address for the display fetch.
//
// Registers read:
//   CRTC 14h b6 double-word mode (counter rotated left by two, bits 14-15 into bits 0-1)
//   CRTC 17h b6 byte mode; clear: word mode (counter rotated left by one, bit 13 or, with b5
//            address wrap, bit 15 into bit 0)
//   CRTC 17h b0/b1 clear: row scan bits 0/1 take address bits 13/14 (the CGA's interleave)
//   CRTC 17h b3 / 14h b5 the counter advances every second / fourth character clock
#pragma once

#include <cstdint>

#include "pc/vga/vga_registers.h"

namespace pc {

class DisplayAddress {
 public:
  DisplayAddress(const VgaRegisters& registers, int row_scan) {
    const std::uint8_t mode = registers.crtc[0x17];
    if (registers.crtc[0x14] & 0x40) {
      rotation_ = 2;
    } else if ((mode & 0x40) == 0) {
      rotation_ = 1;
      word_bit_ = (mode & 0x20) ? 15 : 13;
    }
    if ((mode & 0x01) == 0) {
      keep_mask_ &= ~0x2000u;
      substituted_ |= static_cast<std::uint32_t>(row_scan & 1) << 13;
    }
    if ((mode & 0x02) == 0) {
      keep_mask_ &= ~0x4000u;
      substituted_ |= static_cast<std::uint32_t>(row_scan & 2) << 13;
    }
    if (registers.crtc[0x14] & 0x20) {
      count_shift_ = 2;
    } else if (mode & 0x08) {
      count_shift_ = 1;
    }
  }

  // The counter at character clock `clock` of a row that starts at `row_start`.
  std::uint16_t CounterAt(std::uint16_t row_start, int clock) const {
    return static_cast<std::uint16_t>(row_start + (clock >> count_shift_));
  }
  std::uint32_t PlaneAddress(std::uint16_t counter) const {
    std::uint32_t address = counter;
    if (rotation_ == 2) {
      address = (address << 2) | ((address >> 14) & 3);
    } else if (rotation_ == 1) {
      address = (address << 1) | ((address >> word_bit_) & 1);
    }
    return ((address & keep_mask_) | substituted_) & 0xFFFF;
  }
  // For a row whose `count` clocks have evenly spaced plane addresses (no count-by, no row scan
  // substitution, no carry into the rotated bits, no wrap), the first address and the step.
  bool EvenlySpaced(std::uint16_t row_start, int count, std::uint32_t& first,
                    std::uint32_t& step) const {
    if (count_shift_ != 0 || keep_mask_ != 0xFFFF || count <= 0) return false;
    const std::uint32_t last_counter = static_cast<std::uint32_t>(row_start) + count - 1;
    if (last_counter > 0xFFFF) return false;
    const int rotated_from = rotation_ == 2 ? 14 : rotation_ == 1 ? word_bit_ : 16;
    if ((static_cast<std::uint32_t>(row_start) >> rotated_from) != (last_counter >> rotated_from)) {
      return false;
    }
    first = PlaneAddress(row_start);
    step = 1u << rotation_;
    return PlaneAddress(static_cast<std::uint16_t>(last_counter)) ==
           first + step * static_cast<std::uint32_t>(count - 1);
  }

 private:
  int rotation_ = 0;
  int word_bit_ = 13;
  int count_shift_ = 0;
  std::uint32_t keep_mask_ = 0xFFFF;
  std::uint32_t substituted_ = 0;
};

}  // namespace pc
