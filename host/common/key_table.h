// SPDX-License-Identifier: GPL-2.0-or-later
// The PC key at each place of the host's keyboard. Places are USB HID keyboard usages, the
// numbering that SDL's scancodes and the web's KeyboardEvent.code both follow, so that every host
// shares one table: the US 101/102-key layout by position, in set-1 scan codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/common/pc_keys.h"

namespace host {

// The usages the hosts treat apart.
inline constexpr int kPauseUsage = 0x48;
inline constexpr int kReturnUsage = 0x28;
inline constexpr int kKeypadEnterUsage = 0x58;
inline constexpr int kLeftCtrlUsage = 0xE0;
inline constexpr int kRightCtrlUsage = 0xE4;

// The key of the PC's enhanced keyboard at the place `usage`; nothing for a key it lacks and for
// Pause, which has no make code of its own.
std::optional<PcKey> PcKeyForUsage(int usage);

// The name of the key at `usage` in key scripts (AT:+NAME, AT:-NAME): the recorder's key names
// (a, 1, space, enter, f1, left, ...) and lshift, rctrl, capslock, numlock, kp0-kp9, kpenter and
// the like for the rest; null for a usage the PC has no key for. UsageNamed is its inverse.
const char* UsageName(int usage);
std::optional<int> UsageNamed(std::string_view name);

// Every byte the keyboard sends when the key at `usage` goes down (`pressed`) or up, with Ctrl
// held or not: Pause sends its six-byte sequence on the press only, and with Ctrl it is Break.
// Empty for a key the PC does not have.
std::vector<std::uint8_t> ScanCodesForUsage(int usage, bool pressed, bool ctrl_held);

}  // namespace host
