// SPDX-License-Identifier: GPL-2.0-or-later
// Dumps of the machine's state for inspection: the video window, the BIOS data area, the VGA's
// memory and registers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "pc/core/machine.h"

namespace record {

// The files a dump's folder holds (vram.bin only with a VGA).
inline constexpr const char* kMachineDumpFiles[] = {"window.bin", "bda.bin", "state.json",
                                                    "vram.bin"};

bool WriteMachineDump(pc::Machine& machine, std::uint64_t frames,
                      const std::filesystem::path& folder, std::string* error);

}  // namespace record
