// SPDX-License-Identifier: GPL-2.0-or-later
// The DAC's index stepping, its third-write latch and the pixels of its colours.
#include "pc/vga/dac.h"

namespace pc {

// Keeps the palette in two forms, 6-bit components for the CPU and finished pixels for drawing,
// which SetEntry changes together. Reads and writes step through separate indexes and component
// counters. A changed colour or mask marks the masked table stale and raises the generation.
void Dac::WritePelMask(std::uint8_t value) {
  if (value == pel_mask_) return;
  pel_mask_ = value;
  masked_stale_ = true;
  ++generation_;
}

void Dac::WriteReadIndex(std::uint8_t value) {
  read_index_ = value;
  read_component_ = 0;
  state_read_ = true;
}

void Dac::WriteWriteIndex(std::uint8_t value) {
  write_index_ = value;
  write_component_ = 0;
  state_read_ = false;
}

std::uint8_t Dac::ReadData() {
  const std::uint8_t value = entries_[read_index_][read_component_];
  if (++read_component_ == 3) {
    read_component_ = 0;
    // The index is 8 bits wide, so entry 255 is followed by entry 0.
    ++read_index_;
  }
  return value;
}

void Dac::WriteData(std::uint8_t value) {
  pending_[write_component_] = static_cast<std::uint8_t>(value & 0x3F);
  if (++write_component_ < 3) return;
  write_component_ = 0;
  // Until this third byte the entry keeps its old colour; setting the write index earlier restarts
  // at red.
  SetEntry(write_index_, pending_);
  ++write_index_;
}

void Dac::SetEntry(int index, std::array<std::uint8_t, 3> colour) {
  for (std::uint8_t& component : colour) component &= 0x3F;
  std::array<std::uint8_t, 3>& entry = entries_[index & 0xFF];
  if (entry == colour) return;
  entry = colour;
  rgb_[index & 0xFF] = (static_cast<std::uint32_t>(Expand(colour[0])) << 16) |
                       (static_cast<std::uint32_t>(Expand(colour[1])) << 8) | Expand(colour[2]);
  masked_stale_ = true;
  ++generation_;
}

const std::array<std::uint32_t, Dac::kEntryCount>& Dac::masked_pixels() {
  // A full mask changes no index, so the table stays stale until another mask needs it.
  if (pel_mask_ == 0xFF) return rgb_;
  if (masked_stale_) {
    for (int index = 0; index < kEntryCount; ++index) masked_[index] = rgb_[index & pel_mask_];
    masked_stale_ = false;
  }
  return masked_;
}

}  // namespace pc
