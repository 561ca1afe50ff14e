// SPDX-License-Identifier: GPL-2.0-or-later
// How the keyboard BIOS turns a set-1 make code and the shift state into the key word it stores:
// scan code in the high byte, ASCII in the low byte (00h for a function or cursor key, E0h for a
// grey key of the enhanced keyboard).
//
// Sources: the key word tables of the IBM PS/2 and PC BIOS Interface Technical Reference (int
// 16h, 101/102-key keyboard) and Ralf Brown's Interrupt List (int 16h, its table of keystrokes).
// tests/pc/bios/keyboard_bios_test.cpp and tests/host/common/key_table_test.cpp hold words of
// those tables, written out.
#pragma once

#include <cstdint>

namespace pc {

struct KeyWords {
  std::uint16_t normal = 0;  // 0: the combination makes no key word
  std::uint16_t shift = 0;
  std::uint16_t ctrl = 0;
  std::uint16_t alt = 0;
};

// The key words of make code `scan_code` (bit 7 clear); `extended` for an E0h-prefixed code.
// Null for keys that make no word (modifiers, locks, unknown codes).
const KeyWords* TranslateKey(std::uint8_t scan_code, bool extended);

}  // namespace pc
