// SPDX-License-Identifier: GPL-2.0-or-later
// The program's image as DOS lays it out: routines' code addresses, the data segment and the heap.
#include <algorithm>

#include "pc/core/machine.h"
#include "pc/dos/dos.h"

namespace pc {

// Hands out whole 16-byte paragraphs, each reservation starting at offset 0 of a segment of its
// own. With the first at 0920h, 17 bytes take two paragraphs and the next starts at 0922h. Size 0
// advances nothing, so the next reservation gets the same address.
FarPointer Dos::ReserveData(std::size_t size) {
  const std::size_t paragraphs = (size + 15) / 16;
  // The sum is made in size_t and cannot wrap at 16 bits. Ending exactly at the limit is allowed.
  if (next_data_segment_ + paragraphs > kDataSegmentEnd) {
    throw MachineFault("the program's data does not fit in its data segment");
  }
  const FarPointer address{next_data_segment_, 0};
  std::fill_n(machine_.memory().ram() + address.linear(), paragraphs * 16, 0);
  next_data_segment_ = static_cast<std::uint16_t>(next_data_segment_ + paragraphs);
  return address;
}

// ReserveData has cleared the paragraphs, so the bytes after the data up to the next boundary are
// zero.
FarPointer Dos::PlaceData(std::span<const std::uint8_t> data) {
  const FarPointer address = ReserveData(data.size());
  std::copy(data.begin(), data.end(), machine_.memory().ram() + address.linear());
  return address;
}

// A routine's address follows from its place in routines_: the third, slot 2, is at 0800:0120. The
// order must therefore never change; asking again gives the same address.
FarPointer Dos::CodeAddress(ProgramRoutine routine) {
  auto found = std::find(routines_.begin(), routines_.end(), routine);
  // For a new routine this is the list's size, the very slot it takes when appended.
  const std::size_t slot = static_cast<std::size_t>(found - routines_.begin());
  const FarPointer address{kPspSegment,
                           static_cast<std::uint16_t>(kCodeStart + slot * kCodeSlotBytes)};
  if (found == routines_.end()) {
    if (routines_.size() == kCodeSlotCount) throw MachineFault("the program has too many routines");
    routines_.push_back(routine);
    machine_.interrupts().RegisterCode(address, routine);
  }
  return address;
}

std::uint8_t* Dos::GetMem(std::size_t size) {
  if (size > heap_.size() - heap_in_use_) RunTimeError(203);
  // The first gap that holds the block; an empty block still takes a byte, so that each block
  // has an address of its own.
  const std::size_t footprint = std::max<std::size_t>(size, 1);
  // `offset` is the end of the block before `next`. With blocks at 0 (16 bytes) and 40, a request
  // for 20 finds the gap from 16 to 40 and gets 16.
  std::size_t offset = 0;
  auto next = heap_blocks_.begin();
  for (; next != heap_blocks_.end(); ++next) {
    if (next->offset - offset >= footprint) break;
    offset = next->offset + std::max<std::size_t>(next->size, 1);
  }
  // Enough free bytes in total may still be scattered over gaps; this checks the room after the
  // last block.
  if (heap_.size() - offset < footprint) RunTimeError(203);
  // Inserting before `next` keeps the blocks in offset order, on which the gap search relies.
  heap_blocks_.insert(next, {offset, size});
  heap_in_use_ += size;
  return heap_.data() + offset;
}

// The block is found by its start address; a pointer into its middle is refused.
void Dos::FreeMem(std::uint8_t* block, std::size_t size) {
  const auto found = std::find_if(
      heap_blocks_.begin(), heap_blocks_.end(),
      [this, block](const HeapBlock& held) { return heap_.data() + held.offset == block; });
  if (found == heap_blocks_.end())
    throw MachineFault("the program released a block it does not own");
  heap_blocks_.erase(found);
  // The minimum keeps the unsigned count from wrapping below zero.
  heap_in_use_ -= std::min(size, heap_in_use_);
}

}  // namespace pc
