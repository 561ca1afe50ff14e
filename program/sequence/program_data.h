// SPDX-License-Identifier: GPL-2.0-or-later
// Where the loader placed the built-in data that the BIOS, DOS or the player kit read.
#pragma once

#include <cstdint>

#include "pc/program_interface/memory.h"

inline constexpr std::uint16_t kFileBufferSize = 128;

struct ProgramDataAddresses {
  pc::FarPointer song;
  pc::FarPointer character_set;
  pc::FarPointer name_buffer;    // an ASCIIZ file name of up to 79 characters
  pc::FarPointer search_record;  // the disk transfer area of a directory search
  pc::FarPointer file_buffer;    // kFileBufferSize bytes read from a file
};

extern ProgramDataAddresses ProgramData;
