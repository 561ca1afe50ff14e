// SPDX-License-Identifier: GPL-2.0-or-later
// The program's interrupt instructions: CLI, STI, INT n with a register block, and the vector
// table; and the addresses of its own routines, so that a vector can point at one.
#pragma once

#include "pc/core/registers.h"

namespace pc {

void DisableInterrupts();
void EnableInterrupts();
void CallInterrupt(int number, Registers& registers);
FarPointer GetInterruptVector(int number);
void SetInterruptVector(int number, FarPointer address);

// The code address of `routine`; the same routine always has the same address.
FarPointer CodeAddress(ProgramRoutine routine);

}  // namespace pc
