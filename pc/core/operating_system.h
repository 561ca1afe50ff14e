// SPDX-License-Identifier: GPL-2.0-or-later
// What the program's operating system does for it beside its interrupts: the loader's start, the
// program's image (data segment, heap, code addresses of its routines). The machine knows it only
// through this; DOS is the one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/core/registers.h"

namespace pc {

class OperatingSystem {
 public:
  virtual ~OperatingSystem() = default;
  // What the loader does before the program's first instruction.
  virtual void StartProgram() = 0;
  virtual FarPointer PlaceData(std::span<const std::uint8_t> data) = 0;
  virtual FarPointer ReserveData(std::size_t size) = 0;
  virtual FarPointer CodeAddress(ProgramRoutine routine) = 0;
  virtual std::uint8_t* GetMem(std::size_t size) = 0;
  virtual void FreeMem(std::uint8_t* block, std::size_t size) = 0;
};

}  // namespace pc
