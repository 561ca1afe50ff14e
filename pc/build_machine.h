// Builds a whole PC of a profile: the core with its BIOS and DOS, the display adapter and,
// if the profile has one, the sound card.
#pragma once

#include <memory>

#include "pc/core/machine.h"
#include "pc/core/profile.h"

namespace pc {

std::unique_ptr<Machine> BuildMachine(const MachineProfile& profile);

}  // namespace pc
