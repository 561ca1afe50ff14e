// SPDX-License-Identifier: GPL-2.0-or-later
// The set-1 scan codes of the named keys.
#include "host/common/pc_keys.h"

#include <array>
#include <string>

namespace host {
namespace {

// Pairs a name with its make code. An entry that gives only the code leaves `extended` false, so
// just the entries with `true` are sent behind the prefix.
struct NamedKey {
  std::string_view name;
  PcKey key;
};

// The names whose codes KeyNamed cannot compute. F11 and F12 stand here because their codes, 0x57
// and 0x58, do not follow on from F10's 0x44.
constexpr std::array kNamedKeys = {
    NamedKey{"esc", {0x01}},        NamedKey{"minus", {0x0C}},       NamedKey{"equals", {0x0D}},
    NamedKey{"backspace", {0x0E}},  NamedKey{"tab", {0x0F}},         NamedKey{"lbracket", {0x1A}},
    NamedKey{"rbracket", {0x1B}},   NamedKey{"enter", {0x1C}},       NamedKey{"semicolon", {0x27}},
    NamedKey{"quote", {0x28}},      NamedKey{"backquote", {0x29}},   NamedKey{"backslash", {0x2B}},
    NamedKey{"comma", {0x33}},      NamedKey{"period", {0x34}},      NamedKey{"slash", {0x35}},
    NamedKey{"space", {0x39}},      NamedKey{"f11", {0x57}},         NamedKey{"f12", {0x58}},
    NamedKey{"home", {0x47, true}}, NamedKey{"up", {0x48, true}},    NamedKey{"pgup", {0x49, true}},
    NamedKey{"left", {0x4B, true}}, NamedKey{"right", {0x4D, true}}, NamedKey{"end", {0x4F, true}},
    NamedKey{"down", {0x50, true}}, NamedKey{"pgdn", {0x51, true}},  NamedKey{"ins", {0x52, true}},
    NamedKey{"del", {0x53, true}},
};

// Letters in keyboard order, row by row, with their first scan code.
constexpr std::string_view kTopRow = "qwertyuiop";
// Each row is a string of its own because the codes do not run on between rows: p ends the top row
// at 0x19, while a starts this one at 0x1E.
constexpr std::string_view kHomeRow = "asdfghjkl";
constexpr std::string_view kBottomRow = "zxcvbnm";

}  // namespace

std::vector<std::uint8_t> PressCodes(PcKey key) {
  if (key.extended) return {0xE0, key.scan_code};
  return {key.scan_code};
}

std::vector<std::uint8_t> ReleaseCodes(PcKey key) {
  // The break code is the make code with bit 7 set: esc goes from 0x01 to 0x81. The prefix of an
  // extended key stays 0xE0 in both directions.
  const auto code = static_cast<std::uint8_t>(key.scan_code | 0x80);
  if (key.extended) return {0xE0, code};
  return {code};
}

std::vector<std::uint8_t> BreakPressCodes() {
  return {0xE0, 0x46};
}
std::vector<std::uint8_t> BreakReleaseCodes() {
  // 0xC6 is the press code 0x46 with bit 7 set, as in ReleaseCodes.
  return {0xE0, 0xC6};
}

std::optional<PcKey> KeyNamed(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    // 1 to 9 take 0x02 to 0x0A; 0 sits after 9 on the keyboard and so gets 0x0B, not 0x01.
    if (c >= '1' && c <= '9') return PcKey{static_cast<std::uint8_t>(0x02 + (c - '1'))};
    if (c == '0') return PcKey{0x0B};
    // The position in the row is the offset from its first code: e is at 2, which gives 0x12.
    if (auto at = kTopRow.find(c); at != std::string_view::npos)
      return PcKey{static_cast<std::uint8_t>(0x10 + at)};
    if (auto at = kHomeRow.find(c); at != std::string_view::npos)
      return PcKey{static_cast<std::uint8_t>(0x1E + at)};
    if (auto at = kBottomRow.find(c); at != std::string_view::npos)
      return PcKey{static_cast<std::uint8_t>(0x2C + at)};
  }
  // The length test leaves a lone "f" to the home row above and ensures that there is at least one
  // character for stoi to read.
  if (name.size() >= 2 && name[0] == 'f') {
    const std::string digits(name.substr(1));
    // stoi throws on text without digits or on a number too large, so only one or two plain digits
    // reach it. "f10" gives 0x3B + 9 = 0x44; "f11" and "f12" pass the range test by and are found
    // in the table.
    if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 2) {
      const int number = std::stoi(digits);
      if (number >= 1 && number <= 10) return PcKey{static_cast<std::uint8_t>(0x3B + number - 1)};
    }
  }
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == name) return named.key;
  }
  return std::nullopt;
}

}  // namespace host
