// SPDX-License-Identifier: GPL-2.0-or-later
// The program's view of memory: bytes and words at segment:offset, block fills and moves, and
// its data segment, where the built-in data that the BIOS, DOS or the player kit read is placed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/core/registers.h"

namespace pc {

std::uint8_t PeekByte(std::uint16_t segment, std::uint16_t offset);
std::uint16_t PeekWord(std::uint16_t segment, std::uint16_t offset);
void PokeByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
// REP STOSB: `count` bytes of `value` from segment:offset on.
void FillBytes(std::uint16_t segment, std::uint16_t offset, std::uint32_t count,
               std::uint8_t value);
// A block move whose result is as if the source had been copied out first.
void MoveBytes(std::uint16_t destination_segment, std::uint16_t destination_offset,
               std::uint16_t source_segment, std::uint16_t source_offset, std::uint32_t count);

// Copies constant data into the program's data segment (as the loader did) and returns where.
FarPointer PlaceInDataSegment(std::span<const std::uint8_t> data);
// Reserves zeroed room in the data segment for a buffer that the BIOS or DOS fills.
FarPointer ReserveInDataSegment(std::size_t size);

}  // namespace pc
