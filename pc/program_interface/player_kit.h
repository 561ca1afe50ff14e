// SPDX-License-Identifier: GPL-2.0-or-later
// The entry point of the HSC player kit linked into the program: a far call with the function
// code in AH and its arguments in the other registers.
#pragma once

#include "pc/program_interface/registers.h"

namespace pc {

void CallPlayerKit(Registers& registers);

}  // namespace pc
