// SPDX-License-Identifier: GPL-2.0-or-later
// The kinds of PC the machine can be: which display adapter, whether a sound card sits in it,
// and where its DOS finds files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace pc {

enum class DisplayAdapter {
  kVga,  // VGA with a colour analog display
  kEga,  // an EGA-class adapter: same register file, but a BIOS without the VGA functions
};

struct MachineProfile {
  DisplayAdapter display = DisplayAdapter::kVga;
  bool adlib = true;
  // The host directory that DOS presents as the program's current directory.
  std::filesystem::path dos_directory = ".";
  // The command shown at the DOS prompt on the power-on screen.
  std::string command_name = "vornask";
  // Conventional memory left for the program's heap.
  std::size_t heap_bytes = 400 * 1024;
};

}  // namespace pc
