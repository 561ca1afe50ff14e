// SPDX-License-Identifier: GPL-2.0-or-later
// The DAC: 256 colours of three 6-bit components, the PEL mask, and the index registers through
// which the CPU reads and writes it.
//
// Ports:
//   3C6h r/w  PEL mask: ANDed with every pixel's colour index before the look-up
//   3C7h w    read index: the entry the following reads of 3C9h start from
//   3C7h r    DAC state: 00b after a write index was set, 11b after a read index was set
//   3C8h r/w  write index: the entry the following writes to 3C9h start from
//   3C9h r/w  data: red, green, blue of one entry, then on to the next entry; a written entry
//             takes its new colour at the third (blue) write
//
// Sources: IBM's VGA Technical Reference and FreeVGA's DAC page (the 6-bit components, the
// read and write indexes stepping after the third component, the state at 3C7h, the PEL mask).
// Components are widened to 8 bits by rounding, not by shifting: 63 is full white.
#pragma once

#include <array>
#include <cstdint>

#include "pc/core/machine_state.h"

namespace pc {

class Dac {
 public:
  static constexpr int kEntryCount = 256;

  std::uint8_t ReadPelMask() const { return pel_mask_; }
  void WritePelMask(std::uint8_t value);
  std::uint8_t ReadState() const { return state_read_ ? 0x03 : 0x00; }
  void WriteReadIndex(std::uint8_t value);
  std::uint8_t ReadWriteIndex() const { return write_index_; }
  void WriteWriteIndex(std::uint8_t value);
  std::uint8_t ReadData();
  void WriteData(std::uint8_t value);

  // The colour of an entry, 6 bits a component, and as a display pixel.
  std::array<std::uint8_t, 3> entry(int index) const { return entries_[index & 0xFF]; }
  void SetEntry(int index, std::array<std::uint8_t, 3> colour);
  std::uint32_t rgb(int index) const { return rgb_[index & 0xFF]; }
  const std::array<std::uint32_t, kEntryCount>& colours() const { return rgb_; }
  std::uint8_t pel_mask() const { return pel_mask_; }
  // The pixel of a colour index after the PEL mask.
  std::uint32_t PixelOf(std::uint8_t index) const { return rgb_[index & pel_mask_]; }
  // The 256 pixels of the colour indexes 0-255, the PEL mask applied.
  const std::array<std::uint32_t, kEntryCount>& masked_pixels();
  // Counts the changes to what a colour index looks like, so that a picture can tell whether
  // the colours it was drawn with still hold.
  std::uint64_t generation() const { return generation_; }

  std::uint8_t read_index() const { return read_index_; }
  std::uint8_t write_index() const { return write_index_; }
  int read_component() const { return read_component_; }
  int write_component() const { return write_component_; }
  bool state_read() const { return state_read_; }

  void SerializeState(StateSerializer& state) {
    state(entries_);
    state(rgb_);
    state(generation_);
    state(pel_mask_);
    state(read_index_);
    state(write_index_);
    state(read_component_);
    state(write_component_);
    state(pending_);
    state(state_read_);
    if (state.loading()) masked_stale_ = true;  // the masked pixels follow from the rest
  }

  // 6-bit component to 8 bits, rounded: 0 -> 0, 63 -> 255.
  static constexpr std::uint8_t Expand(std::uint8_t component) {
    return static_cast<std::uint8_t>(((component & 0x3F) * 255 + 31) / 63);
  }

 private:
  std::array<std::array<std::uint8_t, 3>, kEntryCount> entries_{};
  std::array<std::uint32_t, kEntryCount> rgb_{};
  std::array<std::uint32_t, kEntryCount> masked_{};
  bool masked_stale_ = true;
  std::uint64_t generation_ = 0;
  std::uint8_t pel_mask_ = 0xFF;
  std::uint8_t read_index_ = 0;
  std::uint8_t write_index_ = 0;
  int read_component_ = 0;
  int write_component_ = 0;
  std::array<std::uint8_t, 3> pending_{};
  bool state_read_ = false;
};

}  // namespace pc
