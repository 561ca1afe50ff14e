// SPDX-License-Identifier: GPL-2.0-or-later
// The program's current directory as DOS sees it: the 8.3-named regular files and directories
// of one host directory, matched without regard to letter case. Nothing outside it is reachable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/core/machine_state.h"

namespace pc {

struct DosDirectoryEntry {
  std::string dos_name;  // upper case, "NAME.EXT"
  std::filesystem::path host_path;
  std::uint8_t attributes = 0;  // 10h directory, 20h archive (ordinary file), 01h read-only
  std::uint32_t size = 0;
  std::uint16_t time = 0;  // DOS packed time and date of the last change
  std::uint16_t date = 0;

  void SerializeState(StateSerializer& state) {
    state(dos_name);
    state(host_path);
    state(attributes);
    state(size);
    state(time);
    state(date);
  }
};

inline constexpr std::uint8_t kAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kAttributeHidden = 0x02;
inline constexpr std::uint8_t kAttributeSystem = 0x04;
inline constexpr std::uint8_t kAttributeDirectory = 0x10;
inline constexpr std::uint8_t kAttributeArchive = 0x20;

class DosDirectory {
 public:
  explicit DosDirectory(std::filesystem::path host_directory)
      : host_directory_(std::move(host_directory)) {}

  // The upper-case 8.3 form of a host name, or nothing if DOS could not name it.
  static std::optional<std::string> DosNameOf(const std::string& host_name);
  // The 11-character blank-padded pattern of a name typed by the program ("*" and "?" allowed);
  // nothing if the name has a drive, a path, or is not a valid 8.3 name.
  static std::optional<std::string> PatternOf(const std::string& dos_name);
  static bool Matches(const std::string& pattern, const std::string& dos_name);

  // Entries matching `pattern` whose attributes the search mask admits, sorted by name.
  std::vector<DosDirectoryEntry> Find(const std::string& pattern,
                                      std::uint8_t attribute_mask) const;

 private:
  std::filesystem::path host_directory_;
};

}  // namespace pc
