// SPDX-License-Identifier: GPL-2.0-or-later
// The table of physical keys, by USB HID usage.
#include "host/common/key_table.h"

#include <array>

namespace host {
namespace {

struct UsageKey {
  int usage;
  PcKey key;
  const char* name;  // in key scripts: the recorder's name where it has one
};

constexpr PcKey Main(std::uint8_t scan_code) {
  return {scan_code, false};
}
// The grey keys, sent behind an E0h prefix.
constexpr PcKey Grey(std::uint8_t scan_code) {
  return {scan_code, true};
}

constexpr std::array kKeyTable = {
    // Letters, by their place on the keyboard.
    UsageKey{0x04, Main(0x1E), "a"},
    UsageKey{0x05, Main(0x30), "b"},
    UsageKey{0x06, Main(0x2E), "c"},
    UsageKey{0x07, Main(0x20), "d"},
    UsageKey{0x08, Main(0x12), "e"},
    UsageKey{0x09, Main(0x21), "f"},
    UsageKey{0x0A, Main(0x22), "g"},
    UsageKey{0x0B, Main(0x23), "h"},
    UsageKey{0x0C, Main(0x17), "i"},
    UsageKey{0x0D, Main(0x24), "j"},
    UsageKey{0x0E, Main(0x25), "k"},
    UsageKey{0x0F, Main(0x26), "l"},
    UsageKey{0x10, Main(0x32), "m"},
    UsageKey{0x11, Main(0x31), "n"},
    UsageKey{0x12, Main(0x18), "o"},
    UsageKey{0x13, Main(0x19), "p"},
    UsageKey{0x14, Main(0x10), "q"},
    UsageKey{0x15, Main(0x13), "r"},
    UsageKey{0x16, Main(0x1F), "s"},
    UsageKey{0x17, Main(0x14), "t"},
    UsageKey{0x18, Main(0x16), "u"},
    UsageKey{0x19, Main(0x2F), "v"},
    UsageKey{0x1A, Main(0x11), "w"},
    UsageKey{0x1B, Main(0x2D), "x"},
    UsageKey{0x1C, Main(0x15), "y"},
    UsageKey{0x1D, Main(0x2C), "z"},
    // The digit row.
    UsageKey{0x1E, Main(0x02), "1"},
    UsageKey{0x1F, Main(0x03), "2"},
    UsageKey{0x20, Main(0x04), "3"},
    UsageKey{0x21, Main(0x05), "4"},
    UsageKey{0x22, Main(0x06), "5"},
    UsageKey{0x23, Main(0x07), "6"},
    UsageKey{0x24, Main(0x08), "7"},
    UsageKey{0x25, Main(0x09), "8"},
    UsageKey{0x26, Main(0x0A), "9"},
    UsageKey{0x27, Main(0x0B), "0"},
    UsageKey{0x2D, Main(0x0C), "minus"},
    UsageKey{0x2E, Main(0x0D), "equals"},
    UsageKey{0x2A, Main(0x0E), "backspace"},
    // The rest of the main block.
    UsageKey{0x29, Main(0x01), "esc"},
    UsageKey{0x2B, Main(0x0F), "tab"},
    UsageKey{0x2F, Main(0x1A), "lbracket"},
    UsageKey{0x30, Main(0x1B), "rbracket"},
    UsageKey{0x28, Main(0x1C), "enter"},
    UsageKey{0x33, Main(0x27), "semicolon"},
    UsageKey{0x34, Main(0x28), "quote"},
    UsageKey{0x35, Main(0x29), "backquote"},
    UsageKey{0x31, Main(0x2B), "backslash"},
    UsageKey{0x32, Main(0x2B), "nonushash"},  // the same place on a 102-key keyboard
    UsageKey{0x36, Main(0x33), "comma"},
    UsageKey{0x37, Main(0x34), "period"},
    UsageKey{0x38, Main(0x35), "slash"},
    UsageKey{0x2C, Main(0x39), "space"},
    UsageKey{0x39, Main(0x3A), "capslock"},
    UsageKey{0x64, Main(0x56), "nonusbackslash"},
    // Modifiers; the right-hand Ctrl and Alt are grey keys.
    UsageKey{0xE1, Main(0x2A), "lshift"},
    UsageKey{0xE5, Main(0x36), "rshift"},
    UsageKey{0xE0, Main(0x1D), "lctrl"},
    UsageKey{0xE4, Grey(0x1D), "rctrl"},
    UsageKey{0xE2, Main(0x38), "lalt"},
    UsageKey{0xE6, Grey(0x38), "ralt"},
    // Function keys: F11 and F12 came late and sit apart.
    UsageKey{0x3A, Main(0x3B), "f1"},
    UsageKey{0x3B, Main(0x3C), "f2"},
    UsageKey{0x3C, Main(0x3D), "f3"},
    UsageKey{0x3D, Main(0x3E), "f4"},
    UsageKey{0x3E, Main(0x3F), "f5"},
    UsageKey{0x3F, Main(0x40), "f6"},
    UsageKey{0x40, Main(0x41), "f7"},
    UsageKey{0x41, Main(0x42), "f8"},
    UsageKey{0x42, Main(0x43), "f9"},
    UsageKey{0x43, Main(0x44), "f10"},
    UsageKey{0x44, Main(0x57), "f11"},
    UsageKey{0x45, Main(0x58), "f12"},
    UsageKey{0x47, Main(0x46), "scrolllock"},  // with Ctrl, Break to the BIOS
    // The grey cursor block.
    UsageKey{0x49, Grey(0x52), "ins"},
    UsageKey{0x4C, Grey(0x53), "del"},
    UsageKey{0x4A, Grey(0x47), "home"},
    UsageKey{0x4D, Grey(0x4F), "end"},
    UsageKey{0x4B, Grey(0x49), "pgup"},
    UsageKey{0x4E, Grey(0x51), "pgdn"},
    UsageKey{0x52, Grey(0x48), "up"},
    UsageKey{0x51, Grey(0x50), "down"},
    UsageKey{0x50, Grey(0x4B), "left"},
    UsageKey{0x4F, Grey(0x4D), "right"},
    // The keypad: its digits share the old keyboard's codes, its Enter and slash are grey.
    UsageKey{0x53, Main(0x45), "numlock"},
    UsageKey{0x54, Grey(0x35), "kpslash"},
    UsageKey{0x55, Main(0x37), "kpstar"},
    UsageKey{0x56, Main(0x4A), "kpminus"},
    UsageKey{0x57, Main(0x4E), "kpplus"},
    UsageKey{0x58, Grey(0x1C), "kpenter"},
    UsageKey{0x5F, Main(0x47), "kp7"},
    UsageKey{0x60, Main(0x48), "kp8"},
    UsageKey{0x61, Main(0x49), "kp9"},
    UsageKey{0x5C, Main(0x4B), "kp4"},
    UsageKey{0x5D, Main(0x4C), "kp5"},
    UsageKey{0x5E, Main(0x4D), "kp6"},
    UsageKey{0x59, Main(0x4F), "kp1"},
    UsageKey{0x5A, Main(0x50), "kp2"},
    UsageKey{0x5B, Main(0x51), "kp3"},
    UsageKey{0x62, Main(0x52), "kp0"},
    UsageKey{0x63, Main(0x53), "kpperiod"},
};

// Pause has no break code: the keyboard sends the whole sequence on the press.
constexpr std::array<std::uint8_t, 6> kPauseCodes = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};

}  // namespace

std::optional<PcKey> PcKeyForUsage(int usage) {
  for (const UsageKey& mapped : kKeyTable) {
    if (mapped.usage == usage) return mapped.key;
  }
  return std::nullopt;
}

const char* UsageName(int usage) {
  if (usage == kPauseUsage) return "pause";
  for (const UsageKey& mapped : kKeyTable) {
    if (mapped.usage == usage) return mapped.name;
  }
  return nullptr;
}

std::optional<int> UsageNamed(std::string_view name) {
  if (name == "pause") return kPauseUsage;
  for (const UsageKey& mapped : kKeyTable) {
    if (name == mapped.name) return mapped.usage;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> ScanCodesForUsage(int usage, bool pressed, bool ctrl_held) {
  if (usage == kPauseUsage) {
    if (ctrl_held) return pressed ? BreakPressCodes() : BreakReleaseCodes();
    if (pressed) return {kPauseCodes.begin(), kPauseCodes.end()};
    return {};
  }
  const std::optional<PcKey> key = PcKeyForUsage(usage);
  if (!key) return {};
  return pressed ? PressCodes(*key) : ReleaseCodes(*key);
}

}  // namespace host
