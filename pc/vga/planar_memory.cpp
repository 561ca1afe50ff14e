// SPDX-License-Identifier: GPL-2.0-or-later
// CPU reads and writes of the planes: address mapping, the write modes with set/reset, rotate,
// logical operation and bit mask, and the two read modes through the latches.
#include "pc/vga/planar_memory.h"

#include <algorithm>

namespace pc {
namespace {

// A byte of FFh for each set bit of the low four.
constexpr std::uint32_t PlaneBytes(unsigned planes) {
  // Plane n is byte n of a 32-bit cell, so planes 0 and 2 (value 5) give 00FF00FFh.
  std::uint32_t mask = 0;
  for (unsigned plane = 0; plane < 4; ++plane) {
    if ((planes >> plane) & 1) mask |= 0xFFu << (8 * plane);
  }
  return mask;
}

constexpr std::uint32_t Replicate(std::uint8_t value) {
  return value * 0x01010101u;
}

std::uint8_t RotateRight(std::uint8_t value, int count) {
  // The & 7 turns a count of 0 into two unshifted copies, which leave the value as it is. 81h
  // rotated by 1 gives C0h.
  return static_cast<std::uint8_t>((value >> count) | (value << ((8 - count) & 7)));
}

}  // namespace

// Decodes the registers into the fields that reads and writes use, so a register change has no
// effect on them until this runs again. Latches and cells are left alone.
void PlanarMemory::Configure(const VgaRegisters& registers) {
  const std::uint8_t memory_mode = registers.sequencer[4];
  const auto& graphics = registers.graphics;
  // Window starts are relative to A0000h, so B8000h becomes 18000h.
  switch ((graphics[6] >> 2) & 3) {
    case 0:  // A0000h-BFFFFh, 128 KiB
      window_start_ = 0x00000;
      window_size_ = 0x20000;
      break;
    case 1:  // A0000h-AFFFFh, 64 KiB
      window_start_ = 0x00000;
      window_size_ = 0x10000;
      break;
    case 2:  // B0000h-B7FFFh, 32 KiB
      window_start_ = 0x10000;
      window_size_ = 0x08000;
      break;
    default:  // B8000h-BFFFFh, 32 KiB
      window_start_ = 0x18000;
      window_size_ = 0x08000;
      break;
  }
  // This must follow the switch, which sets the size. With a size of 0 every offset fails the
  // range check in Read and Peek.
  if ((registers.misc & 0x02) == 0) window_size_ = 0;  // CPU access to video memory disabled

  chain4_ = (memory_mode & 0x08) != 0;
  odd_even_write_ = (memory_mode & 0x04) == 0;
  odd_even_read_ = (graphics[5] & 0x10) != 0;
  chain_odd_even_ = (graphics[6] & 0x02) != 0;
  map_mask_ = registers.sequencer[2] & 0x0F;
  read_map_ = graphics[4] & 0x03;
  write_mode_ = graphics[5] & 0x03;
  read_mode_compare_ = (graphics[5] & 0x08) != 0;
  rotate_count_ = graphics[3] & 0x07;
  logical_operation_ = (graphics[3] >> 3) & 0x03;
  set_reset_ = PlaneBytes(graphics[0] & 0x0F);
  enable_set_reset_ = PlaneBytes(graphics[1] & 0x0F);
  colour_compare_ = PlaneBytes(graphics[2] & 0x0F);
  colour_care_ = PlaneBytes(graphics[7] & 0x0F);
  bit_mask_ = graphics[8];
  // Under these settings a write takes nothing from the latches and the byte arrives unaltered.
  // The map mask is not part of the condition, so it still has to be applied.
  plain_chain4_ = chain4_ && write_mode_ == 0 && enable_set_reset_ == 0 && rotate_count_ == 0 &&
                  logical_operation_ == 0 && bit_mask_ == 0xFF;
}

// Chain-4 takes precedence over odd/even. In chain-4, offset 1235h goes to plane 1 at address
// 1234h. A map mask that excludes the chosen planes gives an empty plane mask, and the write then
// changes no cell.
PlanarMemory::PlaneAddress PlanarMemory::WriteAddress(std::uint32_t relative) const {
  std::uint32_t address = relative;
  unsigned planes = 0x0F;
  if (chain4_) {
    planes = 1u << (relative & 3);
    address &= ~3u;
  } else if (odd_even_write_) {
    planes = (relative & 1) ? 0x0A : 0x05;
    if (chain_odd_even_) address &= ~1u;
  }
  return {address & (kPlaneSize - 1), PlaneBytes(planes & map_mask_)};
}

PlanarMemory::PlaneAddress PlanarMemory::ReadAddress(std::uint32_t relative) const {
  std::uint32_t address = relative;
  unsigned plane = read_map_;
  if (chain4_) {
    plane = relative & 3;
    address &= ~3u;
  } else if (odd_even_read_) {
    // The low address bit replaces bit 0 of the read map: read map 2 at an odd offset reads plane
    // 3.
    plane = (read_map_ & 2u) | (relative & 1);
    if (chain_odd_even_) address &= ~1u;
  }
  return {address & (kPlaneSize - 1), 0xFFu << (8 * plane)};
}

std::uint32_t PlanarMemory::Combine(std::uint32_t data) const {
  switch (logical_operation_) {
    case 1:
      return data & latches_;
    case 2:
      return data | latches_;
    case 3:
      return data ^ latches_;
    default:
      return data;
  }
}

// Takes an offset already relative to the window and makes no range check itself. All four planes
// are computed in one word, and the plane mask picks which of them are stored.
void PlanarMemory::WriteCombined(std::uint32_t relative, std::uint8_t value) {
  const PlaneAddress target = WriteAddress(relative);
  NoteWrite(target.address);
  std::uint32_t result = 0;
  switch (write_mode_) {
    case 0: {
      const std::uint32_t rotated = Replicate(RotateRight(value, rotate_count_));
      // Set/reset works per plane: with enable 6 and set/reset 4, plane 1 gets 00h, plane 2 gets
      // FFh, and planes 0 and 3 get the rotated byte.
      const std::uint32_t data = (rotated & ~enable_set_reset_) | (set_reset_ & enable_set_reset_);
      const std::uint32_t mask = Replicate(bit_mask_);
      // Bits clear in the bit mask keep the latched value, not the cell's current one, so the
      // result depends on the last Read.
      result = (Combine(data) & mask) | (latches_ & ~mask);
      break;
    }
    case 1:  // the latches, as they are
      // The CPU's value and the bit mask play no part, so a read followed by a write copies up to
      // four planes at once.
      result = latches_;
      break;
    case 2: {
      const std::uint32_t mask = Replicate(bit_mask_);
      // The low four bits are a colour: 5 fills planes 0 and 2 with FFh before the logical
      // operation.
      result = (Combine(PlaneBytes(value & 0x0F)) & mask) | (latches_ & ~mask);
      break;
    }
    default: {  // 3: the rotated data ANDed with the bit mask masks the set/reset colour
      // The set/reset colour applies to all planes here, without regard to enable_set_reset_.
      const std::uint32_t mask = Replicate(RotateRight(value, rotate_count_) & bit_mask_);
      result = (Combine(set_reset_) & mask) | (latches_ & ~mask);
      break;
    }
  }
  std::uint32_t& cell = cells_[target.address];
  cell = (cell & ~target.plane_mask) | (result & target.plane_mask);
}

std::uint8_t PlanarMemory::ReadFromLatches(std::uint32_t latches, std::uint32_t plane_mask) const {
  if (read_mode_compare_) {
    // A bit is 1 where every plane that matters equals its colour compare bit.
    const std::uint32_t differences = (latches ^ colour_compare_) & colour_care_;
    // Folds the four planes into the low byte; the cast drops the rest. If no plane matters, the
    // result is FFh.
    const std::uint32_t any =
        differences | (differences >> 8) | (differences >> 16) | (differences >> 24);
    return static_cast<std::uint8_t>(~any);
  }
  // The mask's trailing zeros give the shift: plane 2 is moved down by 16.
  return static_cast<std::uint8_t>((latches & plane_mask) >> std::countr_zero(plane_mask));
}

std::uint8_t PlanarMemory::Read(std::uint32_t offset) {
  // An offset below the window wraps to a huge unsigned number, so one comparison rejects both
  // sides.
  const std::uint32_t relative = offset - window_start_;
  if (relative >= window_size_) return 0xFF;
  const PlaneAddress source = ReadAddress(relative);
  // All four planes are latched although one byte is returned, because later writes combine with
  // them. A read outside the window leaves the latches unchanged.
  latches_ = cells_[source.address];
  return ReadFromLatches(latches_, source.plane_mask);
}

// Gives the value Read would, but leaves the latches alone, so looking at memory cannot alter a
// later write.
std::uint8_t PlanarMemory::Peek(std::uint32_t offset) const {
  const std::uint32_t relative = offset - window_start_;
  if (relative >= window_size_) return 0xFF;
  const PlaneAddress source = ReadAddress(relative);
  return ReadFromLatches(cells_[source.address], source.plane_mask);
}

// Unpacks the cells into whole planes laid end to end, plane 0 first.
void PlanarMemory::CopyPlanes(std::span<std::uint8_t, kPlaneSize * kPlaneCount> out) const {
  for (std::uint32_t plane = 0; plane < kPlaneCount; ++plane) {
    for (std::uint32_t address = 0; address < kPlaneSize; ++address) {
      out[plane * kPlaneSize + address] = static_cast<std::uint8_t>(cells_[address] >> (8 * plane));
    }
  }
}

}  // namespace pc
