// SPDX-License-Identifier: GPL-2.0-or-later
// Lays a checked song out as the bytes of an HSC-Tracker module: 128 instruments of 12 bytes,
// a 51-byte order list, then the patterns of 64 rows x 9 channels x (note, effect).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/song_compiler/song.h"

namespace song_compiler {

inline constexpr int InstrumentByteCount = 12;
inline constexpr int OrderOffset = InstrumentSlotCount * InstrumentByteCount;
inline constexpr int PatternsOffset = OrderOffset + OrderSlotCount;
inline constexpr int PatternByteCount = RowCount * ChannelCount * 2;

// The instrument's 12 bytes as the player's loader expects them before its fix-ups.
std::array<std::uint8_t, InstrumentByteCount> EncodeInstrument(const Instrument& instrument);

std::vector<std::uint8_t> BuildModule(const Song& song);

}  // namespace song_compiler
