// SPDX-License-Identifier: GPL-2.0-or-later
// Builds a whole PC of a profile: the core with its BIOS and DOS, the display adapter and,
// if the profile has one, the sound card (with `sound_core` as its synthesiser when given, for
// measurements of what the card asks of its core).
#pragma once

#include <memory>

#include "pc/adlib/opl_core.h"
#include "pc/core/machine.h"
#include "pc/core/profile.h"

namespace pc {

std::unique_ptr<Machine> BuildMachine(const MachineProfile& profile,
                                      std::unique_ptr<OplCore> sound_core = nullptr);

}  // namespace pc
