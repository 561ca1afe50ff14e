// SPDX-License-Identifier: GPL-2.0-or-later
// Dumps of the machine's state for inspection: the video window, the BIOS data area, the VGA's
// memory and registers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "pc/core/machine.h"

namespace record {

bool WriteMachineDump(pc::Machine& machine, std::uint64_t frames,
                      const std::filesystem::path& folder, std::string* error);

}  // namespace record
