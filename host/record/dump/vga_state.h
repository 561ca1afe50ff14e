// SPDX-License-Identifier: GPL-2.0-or-later
// What the recorder reads of the display adapter without disturbing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/core/machine.h"

namespace record {

// A000h-BFFFFh (131,072 bytes) as the CPU would read them now, without touching the latches.
std::vector<std::uint8_t> ReadVideoWindow(pc::Machine& machine);
// Planes 0 to 3, 65,536 bytes each; empty without a VGA.
std::vector<std::uint8_t> ReadVideoPlanes(pc::Machine& machine);
// The VGA's registers as a JSON object; empty without a VGA.
std::string DescribeVgaRegisters(pc::Machine& machine);

}  // namespace record
