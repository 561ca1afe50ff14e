// SPDX-License-Identifier: GPL-2.0-or-later
// The program's global state as the loader leaves it: tables zeroed, built-in data placed in
// the data segment where the BIOS, DOS and the player kit read it; and every global as bytes in
// place, so that a host can copy the program's state out and put it back.
#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <span>
#include <vector>

// The globals as blocks of bytes, in an array of fixed size: listing them allocates nothing, so
// that the program's library calls no allocator at all (a tree test holds it to that), and
// nothing on the program's stack can own memory that a checkpoint's restore would leave stale.
class StateBlocks {
 public:
  static constexpr std::size_t kCapacity = 32;

  void Add(std::span<std::byte> block) {
    if (count_ == kCapacity) std::terminate();  // kCapacity is too small: raise it
    blocks_[count_++] = block;
  }
  std::span<const std::span<std::byte>> all() const { return {blocks_.data(), count_}; }
  // For a host, which keeps them as it likes.
  operator std::vector<std::span<std::byte>>() const { return {all().begin(), all().end()}; }

 private:
  std::array<std::span<std::byte>, kCapacity> blocks_{};
  std::size_t count_ = 0;
};

void ClearProgramState();
void PlaceProgramData();
// Every writable global of the program, one block each (a tree test holds the list to the
// program library's symbols).
StateBlocks ProgramStateBlocks();

// Adds one global to `blocks`; every global is listed through this call.
template <class T>
void StateBlock(StateBlocks& blocks, T& global) {
  blocks.Add(std::as_writable_bytes(std::span<T, 1>(&global, 1)));
}
