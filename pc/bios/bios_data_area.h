// SPDX-License-Identifier: GPL-2.0-or-later
// Offsets of the BIOS data area fields (segment 0040h) that the BIOS model keeps.
#pragma once

#include <cstdint>

namespace pc::bda {

inline constexpr std::uint16_t kSegment = 0x0040;
inline constexpr std::uint32_t kBase = 0x400;

inline constexpr std::uint16_t kEquipment = 0x10;   // word
inline constexpr std::uint16_t kMemorySize = 0x13;  // word, KiB
inline constexpr std::uint16_t kShiftFlags =
    0x17;  // byte: 01 RShift 02 LShift 04 Ctrl 08 Alt 40 Caps
inline constexpr std::uint16_t kShiftFlags2 = 0x18;     // byte: 08 held by the Pause key
inline constexpr std::uint16_t kKeyboardHead = 0x1A;    // word, offset in segment 0040h
inline constexpr std::uint16_t kKeyboardTail = 0x1C;    // word
inline constexpr std::uint16_t kKeyboardBuffer = 0x1E;  // 16 words to 3Dh
inline constexpr std::uint16_t kKeyboardBufferEnd = 0x3E;
inline constexpr std::uint16_t kVideoMode = 0x49;            // byte
inline constexpr std::uint16_t kColumns = 0x4A;              // word
inline constexpr std::uint16_t kPageSize = 0x4C;             // word, bytes
inline constexpr std::uint16_t kPageOffset = 0x4E;           // word
inline constexpr std::uint16_t kCursorPositions = 0x50;      // 8 words: column low, row high
inline constexpr std::uint16_t kCursorShape = 0x60;          // word: end low, start high
inline constexpr std::uint16_t kActivePage = 0x62;           // byte
inline constexpr std::uint16_t kCrtcPort = 0x63;             // word
inline constexpr std::uint16_t kTimerCount = 0x6C;           // dword
inline constexpr std::uint16_t kTimerOverflow = 0x70;        // byte
inline constexpr std::uint16_t kBreakFlag = 0x71;            // byte, bit 7
inline constexpr std::uint16_t kKeyboardBufferStart = 0x80;  // word
inline constexpr std::uint16_t kKeyboardBufferStop = 0x82;   // word
inline constexpr std::uint16_t kRows = 0x84;                 // byte, rows - 1
inline constexpr std::uint16_t kCharacterHeight = 0x85;      // word
inline constexpr std::uint16_t kKeyboardFlags3 = 0x96;       // byte: 01 last code E1h, 02 E0h

// Ticks in a day: the count wraps to 0 and sets the overflow flag at this value.
inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;

}  // namespace pc::bda
