// SPDX-License-Identifier: GPL-2.0-or-later
// Listing and matching of the DOS directory; FIFOs, devices and sockets are never listed.
#include "pc/dos/dos_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <system_error>

namespace pc {
namespace {

// Tells whether one character may stand in a DOS name. Letter case plays no part here; the caller
// raises it afterwards. Blank, dot, '*' and '?' are refused, so wildcards must be admitted
// separately.
bool IsDosNameCharacter(char character) {
  // The character functions are undefined for negative values, which a plain char above 7Fh can
  // have.
  const unsigned char c = static_cast<unsigned char>(character);
  if (std::isalnum(c)) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(character) != std::string_view::npos;
}

// Splits NAME.EXT into its blank-padded 11-character form; `wildcards` admits * and ?.
std::optional<std::string> ElevenCharacterForm(const std::string& name, bool wildcards) {
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const std::size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  // Without a dot, dot + 1 would wrap to 0 and copy the whole name into the extension, hence the
  // test.
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  // These limits also keep the fills below inside the 11 characters. An empty base refuses names
  // such as ".profile".
  if (base.empty() || base.size() > 8 || extension.size() > 3) return std::nullopt;
  // The split is at the first dot, so "a.b.c" gets the extension "b.c", which passes the length
  // test and is refused here.
  if (extension.find('.') != std::string::npos) return std::nullopt;
  std::string form(11, ' ');
  auto fill = [&](const std::string& part, std::size_t start, std::size_t width) {
    for (std::size_t i = 0; i < part.size(); ++i) {
      const char c = part[i];
      if (wildcards && c == '*') {
        std::fill(form.begin() + static_cast<long>(start + i),
                  form.begin() + static_cast<long>(start + width), '?');
        return true;
      }
      if (!(IsDosNameCharacter(c) || (wildcards && c == '?'))) return false;
      form[start + i] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return true;
  };
  if (!fill(base, 0, 8) || !fill(extension, 8, 3)) return std::nullopt;
  return form;
}

// Turns the padded form back into a name: "README  TXT" gives "README.TXT". For an all-blank part
// the search returns npos, and npos + 1 is 0, so the whole part is erased and no dot is written.
std::string FromElevenCharacterForm(const std::string& form) {
  std::string base = form.substr(0, 8);
  std::string extension = form.substr(8, 3);
  base.erase(base.find_last_not_of(' ') + 1);
  extension.erase(extension.find_last_not_of(' ') + 1);
  return extension.empty() ? base : base + "." + extension;
}

// Packs a host time, in the host's local time zone, into the two DOS words. 14 March 1995 gives 15
// << 9 | 3 << 5 | 14 = 1E6Eh; 13:45:30 gives 13 << 11 | 45 << 5 | 15 = 6DAFh, as seconds are kept
// in steps of two.
void PackTime(std::time_t seconds, DosDirectoryEntry& entry) {
  std::tm local{};
  localtime_r(&seconds, &local);
  // The year has seven bits counted from 1980. Outside that range only the year is clamped; month
  // and day stay.
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  entry.date =
      static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  entry.time =
      static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

}  // namespace

// Wildcards are off here, so a host file with '*' or '?' in its name has no DOS name.
std::optional<std::string> DosDirectory::DosNameOf(const std::string& host_name) {
  const auto form = ElevenCharacterForm(host_name, false);
  if (!form) return std::nullopt;
  return FromElevenCharacterForm(*form);
}

std::optional<std::string> DosDirectory::PatternOf(const std::string& dos_name) {
  // A drive, a path or a parent reference would leave the directory: such names match nothing.
  if (dos_name.find_first_of("\\/:") != std::string::npos) return std::nullopt;
  return ElevenCharacterForm(dos_name, true);
}

// Compares position by position in the padded form, so '?' also matches the blank after a shorter
// name: "FILE?" admits both FILE and FILE1.
bool DosDirectory::Matches(const std::string& pattern, const std::string& dos_name) {
  const auto form = ElevenCharacterForm(dos_name, false);
  if (!form || pattern.size() != 11) return false;
  for (std::size_t i = 0; i < 11; ++i) {
    if (pattern[i] != '?' && pattern[i] != (*form)[i]) return false;
  }
  return true;
}

std::vector<DosDirectoryEntry> DosDirectory::Find(const std::string& pattern,
                                                  std::uint8_t attribute_mask) const {
  std::vector<DosDirectoryEntry> found;
  std::error_code error;
  // With the error code given, a directory that cannot be opened yields an empty listing instead
  // of an exception.
  for (const auto& item : std::filesystem::directory_iterator(host_directory_, error)) {
    const std::string host_name = item.path().filename().string();
    const auto dos_name = DosNameOf(host_name);
    if (!dos_name || !Matches(pattern, *dos_name)) continue;
    struct stat status {};
    // An entry that can no longer be examined, for instance because it was deleted meanwhile, is
    // left out and the search goes on.
    if (::stat(item.path().c_str(), &status) != 0) continue;
    DosDirectoryEntry entry;
    if (S_ISDIR(status.st_mode)) {
      // Directories are found only when the search asks for them, as DOS does.
      if ((attribute_mask & kAttributeDirectory) == 0) continue;
      entry.attributes = kAttributeDirectory;
    } else if (S_ISREG(status.st_mode)) {
      entry.attributes = kAttributeArchive;
      if (::access(item.path().c_str(), W_OK) != 0) entry.attributes |= kAttributeReadOnly;
      // The DOS size field has 32 bits; a larger file shows FFFFFFFFh rather than its size modulo
      // 4 GiB.
      entry.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(status.st_size, UINT32_MAX));
    } else {
      continue;  // FIFOs, devices and sockets do not exist for DOS
    }
    entry.dos_name = *dos_name;
    entry.host_path = item.path();
    PackTime(status.st_mtime, entry);
    found.push_back(std::move(entry));
  }
  // Equal DOS names must stand side by side for the removal below. The host path breaks ties, so
  // the same file wins whatever order the host lists them in.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.dos_name != b.dos_name ? a.dos_name < b.dos_name : a.host_path < b.host_path;
  });
  // Two host names that differ only in case name one DOS file; the first in order wins.
  found.erase(std::unique(found.begin(), found.end(),
                          [](const auto& a, const auto& b) { return a.dos_name == b.dos_name; }),
              found.end());
  return found;
}

}  // namespace pc
