// SPDX-License-Identifier: GPL-2.0-or-later
// The entry point of the HSC player kit linked into the program: a far call with the function
// code in AH and its arguments in the other registers.
#pragma once

#include "pc/core/registers.h"

namespace pc {

// Where the kit's entry is linked, in the program's code area after the slots of its own routines.
inline constexpr FarPointer kPlayerKitEntry{0x0800, 0x1100};

void CallPlayerKit(Registers& registers);

}  // namespace pc
