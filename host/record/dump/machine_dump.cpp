// SPDX-License-Identifier: GPL-2.0-or-later
// The dump folder: window.bin, bda.bin, state.json and, with a VGA, vram.bin.
#include "host/record/dump/machine_dump.h"

#include <cstdio>
#include <span>
#include <vector>

#include "host/common/output_file.h"
#include "pc/core/display_state.h"

namespace record {
namespace {

bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size,
               std::string* error) {
  host::OutputFile file;
  if (!file.Open(path.string(), error)) return false;
  file.Append(std::span(static_cast<const std::uint8_t*>(data), size));
  return file.Close(error);
}

}  // namespace

bool WriteMachineDump(pc::Machine& machine, std::uint64_t frames,
                      const std::filesystem::path& folder, std::string* error) {
  std::error_code code;
  const bool made_folder = std::filesystem::create_directories(folder, code);
  if (code) {
    *error = "cannot create " + folder.string() + ": " + code.message();
    return false;
  }
  // The display's state through the interface the machine offers for it, without disturbing
  // it: A000h-BFFFFh as the CPU would read them now, the latches untouched; the planes and the
  // registers of a VGA.
  const pc::DisplayState* display = machine.FindComponent<pc::DisplayState>();
  std::vector<std::uint8_t> window(0x20000);
  for (std::uint32_t i = 0; i < window.size(); ++i)
    window[i] = display ? display->PeekVideoMemory(i) : machine.memory().ram()[0xA0000 + i];
  const std::uint8_t* bda = machine.memory().ram() + 0x400;
  char header[160];
  std::snprintf(header, sizeof header, "{\n  \"machine_time_s\": %.9f,\n  \"frame\": %llu",
                pc::ToSeconds(machine.now_ps()), static_cast<unsigned long long>(frames));
  std::string json = header;
  const std::string vga = display ? display->RegistersJson() : std::string();
  if (!vga.empty()) json += ",\n  \"vga\": " + vga;
  json += "\n}\n";
  const std::vector<std::uint8_t> vram =
      display ? display->PlaneBytes() : std::vector<std::uint8_t>();
  struct Part {
    const char* name;
    const void* data;
    std::size_t size;
  };
  const Part parts[] = {{kMachineDumpFiles[0], window.data(), window.size()},
                        {kMachineDumpFiles[1], bda, 256},
                        {kMachineDumpFiles[2], json.data(), json.size()},
                        {kMachineDumpFiles[3], vram.data(), vram.size()}};
  for (const Part& part : parts) {
    if (part.size == 0) continue;  // no VGA, no planes
    if (WriteFile(folder / part.name, part.data, part.size, error)) continue;
    // Half a dump is no dump: its files go, and its folder when this made it.
    for (const Part& written : parts) std::filesystem::remove(folder / written.name, code);
    if (made_folder) std::filesystem::remove(folder, code);
    return false;
  }
  return true;
}

}  // namespace record
