// SPDX-License-Identifier: GPL-2.0-or-later
// The screen the machine starts with: mode 3 and the DOS prompt with the command that started
// the program, as if it had just been typed.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "pc/core/machine.h"
#include "pc/vga/video_bios.h"

namespace pc {

std::string VideoBios::PromptText() const {
  std::filesystem::path directory =
      std::filesystem::absolute(machine_.profile().dos_directory).lexically_normal();
  std::string name = directory.filename().string();
  if (name.empty()) name = directory.parent_path().filename().string();  // a trailing slash
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const std::string path = name.empty() ? "C:\\" : "C:\\" + name;
  return path + ">" + machine_.profile().command_name;
}

void VideoBios::ShowPowerOnScreen() {
  SetMode(0x03);
  for (const char c : PromptText()) Teletype(static_cast<std::uint8_t>(c));
  Teletype('\r');
  Teletype('\n');
}

}  // namespace pc
