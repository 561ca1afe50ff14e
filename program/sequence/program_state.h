// SPDX-License-Identifier: GPL-2.0-or-later
// The program's global state as the loader leaves it: tables zeroed, built-in data placed in
// the data segment where the BIOS, DOS and the player kit read it; and every global as bytes in
// place, so that a host can copy the program's state out and put it back.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

using StateBlocks = std::vector<std::span<std::byte>>;

void ClearProgramState();
void PlaceProgramData();
// Every writable global of the program, one block each (a tree test holds the list to the
// program library's symbols).
StateBlocks ProgramStateBlocks();

// Adds one global to `blocks`; every global is listed through this call.
template <class T>
void StateBlock(StateBlocks& blocks, T& global) {
  blocks.push_back(std::as_writable_bytes(std::span<T, 1>(&global, 1)));
}
