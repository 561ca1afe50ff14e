// SPDX-License-Identifier: GPL-2.0-or-later
// What the kit needs to know of an HSC-Tracker module before AdPlug's player gets it: the sizes
// its loader accepts, and whether playing the module would take the player outside its tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pc {

inline constexpr std::size_t kHscInstrumentBytes = 128 * 12;
inline constexpr std::size_t kHscOrderListOffset = kHscInstrumentBytes;  // 600h
inline constexpr std::size_t kHscOrderListBytes = 51;
inline constexpr std::size_t kHscPatternOffset = kHscOrderListOffset + kHscOrderListBytes;  // 633h
inline constexpr std::size_t kHscPatternBytes = 64 * 9 * 2;
inline constexpr std::size_t kHscMaxPatterns = 50;
// The sizes the loader accepts: at least one pattern, at most 50 and a byte.
inline constexpr std::size_t kHscMinModuleBytes = kHscPatternOffset + kHscPatternBytes;
inline constexpr std::size_t kHscMaxModuleBytes = 59'188;

// Why AdPlug's player would read outside its pattern or instrument tables while playing
// `module` (it would at a restart on a jump, a jump onto a jump, or an instrument number of
// 80h or more); nothing if it plays safely. Only positions the song can reach are looked at.
std::optional<std::string> FindUnsafePlay(std::span<const std::uint8_t> module);

}  // namespace pc
