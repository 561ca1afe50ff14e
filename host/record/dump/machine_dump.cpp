// SPDX-License-Identifier: GPL-2.0-or-later
// The dump folder: window.bin, bda.bin, state.json and, with a VGA, vram.bin.
#include "host/record/dump/machine_dump.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "host/record/dump/vga_state.h"

namespace record {
namespace {

bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size,
               std::string* error) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  file.close();
  if (!file) {
    *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

bool WriteMachineDump(pc::Machine& machine, std::uint64_t frames,
                      const std::filesystem::path& folder, std::string* error) {
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (code) {
    *error = "cannot create " + folder.string() + ": " + code.message();
    return false;
  }
  std::vector<std::uint8_t> window = ReadVideoWindow(machine);
  const std::uint8_t* bda = machine.memory().ram() + 0x400;
  char header[160];
  std::snprintf(header, sizeof header, "{\n  \"machine_time_s\": %.9f,\n  \"frame\": %llu",
                pc::ToSeconds(machine.now_ps()), static_cast<unsigned long long>(frames));
  std::string json = header;
  const std::string vga = DescribeVgaRegisters(machine);
  if (!vga.empty()) json += ",\n  \"vga\": " + vga;
  json += "\n}\n";
  if (!WriteFile(folder / "window.bin", window.data(), window.size(), error)) return false;
  if (!WriteFile(folder / "bda.bin", bda, 256, error)) return false;
  if (!WriteFile(folder / "state.json", json.data(), json.size(), error)) return false;
  const std::vector<std::uint8_t> vram = ReadVideoPlanes(machine);
  if (!vram.empty() && !WriteFile(folder / "vram.bin", vram.data(), vram.size(), error))
    return false;
  return true;
}

}  // namespace record
