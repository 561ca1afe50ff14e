// SPDX-License-Identifier: GPL-2.0-or-later
// The program's heap: blocks from the host's allocator within the machine's free memory.
// Running out ends the program with its runtime's heap overflow error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// Never returns null: on exhaustion the program ends with run-time error 203.
std::uint8_t* GetMem(std::size_t size);
void FreeMem(std::uint8_t* block, std::size_t size);

}  // namespace pc
