// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA ports and input status bits that the program uses, by name, as IBM's VGA Technical
// Reference names them (the machine's side of each: pc/vga/vga_registers.h).
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kAttributeController = 0x3C0;  // index and data, by flip-flop
inline constexpr std::uint16_t kMiscellaneousOutput = 0x3C2;  // written; reads input status 0
inline constexpr std::uint16_t kVideoSubsystemEnable = 0x3C3;
inline constexpr std::uint16_t kDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;
inline constexpr std::uint16_t kCrtcIndex = 0x3D4;
inline constexpr std::uint16_t kCrtcData = 0x3D5;
inline constexpr std::uint16_t kInputStatus1 = 0x3DA;

// Input status 1's bits.
inline constexpr std::uint8_t kDisplayBlanked = 0x01;  // horizontal or vertical blanking
inline constexpr std::uint8_t kVerticalRetrace = 0x08;
