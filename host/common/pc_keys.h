// SPDX-License-Identifier: GPL-2.0-or-later
// PC keys as the keyboard sends them: set-1 make and break codes, with the E0h prefix for the
// grey keys; and the names the recorder's key scripts use for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

struct PcKey {
  std::uint8_t scan_code = 0;  // make code, bit 7 clear
  bool extended = false;       // sent behind an E0h prefix
  bool operator==(const PcKey&) const = default;
};

inline constexpr PcKey kLeftShiftKey{0x2A, false};
inline constexpr PcKey kLeftCtrlKey{0x1D, false};
inline constexpr PcKey kLeftAltKey{0x38, false};

std::vector<std::uint8_t> PressCodes(PcKey key);
std::vector<std::uint8_t> ReleaseCodes(PcKey key);
// What the keyboard sends for Pause with Ctrl held, which the BIOS takes as Ctrl-Break.
std::vector<std::uint8_t> BreakPressCodes();
std::vector<std::uint8_t> BreakReleaseCodes();

// a-z, 0-9, space, enter, esc, tab, backspace, f1-f12, up, down, left, right, home, end, pgup,
// pgdn, ins, del, and symbols by name (minus, equals, comma, period, slash, semicolon, quote,
// backquote, backslash, lbracket, rbracket). Nothing for an unknown name.
std::optional<PcKey> KeyNamed(std::string_view name);

}  // namespace host
