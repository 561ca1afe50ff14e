// SPDX-License-Identifier: GPL-2.0-or-later
// Follows a module's order list as the player would, to find what it must not meet.
#include "pc/hsc/hsc_module.h"

#include <array>
#include <vector>

#include "pc/core/hex.h"

namespace pc {
namespace {

// The order list as the loader leaves it: entries for patterns that are not there become FFh.
std::array<std::uint8_t, kHscOrderListBytes> LoadedOrderList(std::span<const std::uint8_t> module) {
  const std::size_t pattern_count = (module.size() - kHscPatternOffset) / kHscPatternBytes;
  std::array<std::uint8_t, kHscOrderListBytes> order{};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::uint8_t entry = module[kHscOrderListOffset + i];
    const unsigned target = entry & 0x7F;
    order[i] = (target > 0x31 || target >= pattern_count) ? 0xFF : entry;
  }
  return order;
}

}  // namespace

std::optional<std::string> FindUnsafePlay(std::span<const std::uint8_t> module) {
  if (module.size() < kHscMinModuleBytes) return "the module is too short";
  const std::array<std::uint8_t, kHscOrderListBytes> order = LoadedOrderList(module);

  // Positions run 0-49; the player wraps at 50.
  std::array<bool, kHscMaxPatterns> reached{};
  std::vector<std::size_t> to_visit{0};
  const auto reach = [&](std::size_t position) {
    position %= kHscMaxPatterns;
    if (!reached[position]) {
      reached[position] = true;
      to_visit.push_back(position);
    }
  };
  reached[0] = true;
  while (!to_visit.empty()) {
    const std::size_t position = to_visit.back();
    to_visit.pop_back();
    std::uint8_t entry = order[position];
    std::size_t played = position;
    if (entry & 0x80) {
      // The end mark goes back to position 0, a jump to its target; either is played at once.
      played = entry == 0xFF ? 0 : entry & 0x7F;
      entry = order[played];
      if (entry & 0x80) {
        return "order position " + std::to_string(position) + " leads to position " +
               std::to_string(played) + ", which holds " + Hex(entry, 2) + "h and not a pattern";
      }
      reach(played);
    }
    reach(played + 1);
    const std::size_t pattern_start = kHscPatternOffset + entry * kHscPatternBytes;
    for (std::size_t cell = 0; cell < 64 * 9; ++cell) {
      const std::uint8_t note = module[pattern_start + 2 * cell];
      const std::uint8_t effect = module[pattern_start + 2 * cell + 1];
      if ((note & 0x80) && (effect & 0x80)) {
        return "pattern " + std::to_string(entry) + " selects instrument " +
               std::to_string(effect) + " of 128";
      }
      if (!(note & 0x80) && (effect & 0xF0) == 0xD0) reach((effect & 0x0F) + 1u);
    }
  }
  return std::nullopt;
}

}  // namespace pc
