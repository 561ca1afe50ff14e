// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA's 256 KiB in four planes of 64 KiB, and the CPU's view of them through the window
// A0000h-BFFFFh as the sequencer and graphics controller registers shape it.
//
// Registers that shape the view (re-read by Configure on every change):
//   misc b1              CPU access enabled
//   sequencer 02h        map mask: planes a write may reach
//   sequencer 04h b2/b3  odd/even off / chain-4: A0 (odd/even) or A0-A1 (chain-4) pick the plane
//   graphics 00h/01h     set/reset and its enable;  03h rotate count and logical operation
//   graphics 02h/07h     colour compare and don't care (read mode 1)
//   graphics 04h         read map select;  05h write mode, read mode, host odd/even
//   graphics 06h b1/b2-3 chain odd/even (A0 leaves the plane address), memory map
//   graphics 08h         bit mask
// The four planes share one address: cell `a` holds plane 0 in its low byte, plane 3 in its high
// byte, which is also how the latches and the display fetch see memory.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "pc/core/machine_state.h"
#include "pc/vga/vga_registers.h"

namespace pc {

static_assert(std::endian::native == std::endian::little,
              "planes are bytes of a little-endian cell");

class PlanarMemory {
 public:
  static constexpr std::uint32_t kPlaneSize = 0x10000;
  static constexpr std::uint32_t kPlaneCount = 4;

  PlanarMemory() { cells_.fill(0); }
  PlanarMemory(const PlanarMemory&) = delete;
  PlanarMemory& operator=(const PlanarMemory&) = delete;

  void Configure(const VgaRegisters& registers);

  // `offset` counts from A0000h. Outside the mapped window a write goes nowhere and a read gives
  // FFh; a read inside it loads the latches.
  void Write(std::uint32_t offset, std::uint8_t value) {
    const std::uint32_t relative = offset - window_start_;
    if (relative >= window_size_) return;
    if (plain_chain4_) {
      // The hot path of 256-colour drawing: one plane, one byte, nothing combined.
      const std::uint32_t plane = relative & 3;
      NoteWrite(relative & 0xFFFC);
      if ((map_mask_ >> plane) & 1) bytes()[((relative & 0xFFFC) << 2) | plane] = value;
      return;
    }
    WriteCombined(relative, value);
  }
  // The low byte at `offset`, the high byte at `offset` + 1.
  void WriteWord(std::uint32_t offset, std::uint16_t value) {
    const std::uint32_t relative = offset - window_start_;
    const std::uint32_t plane = relative & 3;
    if (plain_chain4_ && relative + 1 < window_size_ && plane != 3 &&
        ((map_mask_ >> plane) & 3) == 3) {
      // Two neighbouring planes of one cell: one store.
      NoteWrite(relative & 0xFFFC);
      std::memcpy(bytes() + (((relative & 0xFFFC) << 2) | plane), &value, sizeof value);
      return;
    }
    Write(offset, static_cast<std::uint8_t>(value));
    Write(offset + 1, static_cast<std::uint8_t>(value >> 8));
  }
  std::uint8_t Read(std::uint32_t offset);
  // What a read would give, without loading the latches.
  std::uint8_t Peek(std::uint32_t offset) const;

  std::uint32_t cell(std::uint32_t address) const { return cells_[address & (kPlaneSize - 1)]; }
  const std::uint32_t* cells() const { return cells_.data(); }
  std::uint8_t plane_byte(int plane, std::uint32_t address) const {
    return static_cast<std::uint8_t>(cell(address) >> (8 * plane));
  }
  void set_plane_byte(int plane, std::uint32_t address, std::uint8_t value) {
    NoteWrite(address & (kPlaneSize - 1));
    bytes()[((address & (kPlaneSize - 1)) << 2) | static_cast<std::uint32_t>(plane & 3)] = value;
  }
  // Plain chained stores: a chained mode writing every plane as it is, the window at A0000h. The
  // offsets below chained_store_size() (0 in any other view) may go to StoreChained.
  std::uint32_t chained_store_size() const {
    return plain_chain4_ && map_mask_ == 0x0F && window_start_ == 0
               ? std::min(window_size_, kPlaneSize)
               : 0;
  }
  // Chain-4: A0-A1 pick the plane, the rest is the plane address.
  void StoreChained(std::uint32_t offset, std::uint8_t value) noexcept {
    NoteWrite(offset & 0xFFFC);
    store_bytes_[((offset & 0xFFFC) << 2) | (offset & 3)] = value;
  }
  // Two neighbouring planes of one cell (`offset` not the cell's last).
  void StoreChainedWord(std::uint32_t offset, std::uint16_t value) noexcept {
    NoteWrite(offset & 0xFFFC);
    std::memcpy(store_bytes_ + (((offset & 0xFFFC) << 2) | (offset & 3)), &value, sizeof value);
  }
  std::uint32_t latches() const { return latches_; }
  // Counts the writes that reached the window, so that a picture can tell whether memory may
  // have changed since it was drawn.
  std::uint64_t write_count() const { return write_count_; }
  // Plane addresses in pages of kStampPageSize, each with the count of its newest write: what a
  // range of memory was last written at, for a line that reads only that range.
  static constexpr std::uint32_t kStampPageSize = 256;
  std::uint64_t newest_write_in(std::uint32_t first_address, std::uint32_t last_address) const {
    std::uint64_t newest = 0;
    for (std::uint32_t page = first_address / kStampPageSize; page <= last_address / kStampPageSize;
         ++page)
      newest = std::max(newest, page_stamps_[page]);
    return newest;
  }
  // Planes 0 to 3, one after the other.
  void CopyPlanes(std::span<std::uint8_t, kPlaneSize * kPlaneCount> out) const;

  // The cells, latches and write stamps; the view is Configure's to set again.
  void SerializeState(StateSerializer& state) {
    state.Bytes(cells_.data(), sizeof cells_);
    state(latches_);
    state(write_count_);
    state(page_stamps_);
  }

 private:
  struct PlaneAddress {
    std::uint32_t address;
    std::uint32_t plane_mask;  // a byte of FFh for each plane the access reaches
  };
  PlaneAddress WriteAddress(std::uint32_t relative) const;
  PlaneAddress ReadAddress(std::uint32_t relative) const;
  void WriteCombined(std::uint32_t relative, std::uint8_t value);
  std::uint32_t Combine(std::uint32_t data) const;
  std::uint8_t ReadFromLatches(std::uint32_t latches, std::uint32_t plane_mask) const;

  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(cells_.data()); }
  void NoteWrite(std::uint32_t address) noexcept {
    page_stamps_[address / kStampPageSize] = ++write_count_;
  }

  std::array<std::uint32_t, kPlaneSize> cells_;
  // The cells as bytes, plane 0 first in each: the chained stores' way in.
  std::uint8_t* const store_bytes_ = reinterpret_cast<std::uint8_t*>(cells_.data());
  std::uint32_t latches_ = 0;
  std::uint64_t write_count_ = 0;
  std::array<std::uint64_t, kPlaneSize / kStampPageSize> page_stamps_{};

  // The view, derived from the registers.
  std::uint32_t window_start_ = 0;
  std::uint32_t window_size_ = 0;
  bool plain_chain4_ = false;
  bool chain4_ = false;
  bool odd_even_write_ = false;
  bool odd_even_read_ = false;
  bool chain_odd_even_ = false;
  std::uint8_t map_mask_ = 0;
  std::uint8_t read_map_ = 0;
  int write_mode_ = 0;
  bool read_mode_compare_ = false;
  int rotate_count_ = 0;
  int logical_operation_ = 0;
  std::uint32_t set_reset_ = 0;         // FFh in each plane whose set/reset bit is 1
  std::uint32_t enable_set_reset_ = 0;  // FFh in each plane whose set/reset is enabled
  std::uint32_t colour_compare_ = 0;
  std::uint32_t colour_care_ = 0;
  std::uint8_t bit_mask_ = 0;
};

}  // namespace pc
