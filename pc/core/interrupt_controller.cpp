// SPDX-License-Identifier: GPL-2.0-or-later
// Interrupt requests, vectors and the registry of code addresses.
#include "pc/core/interrupt_controller.h"

namespace pc {

std::optional<int> InterruptController::TakeHighestPending() {
  for (int irq = 0; irq < 8; ++irq) {
    // A masked request is skipped but stays pending: with pending_ 03h and mask_ 01h this returns
    // 1 and leaves 01h.
    if (IsPending(irq) && ((mask_ >> irq) & 1u) == 0) {
      pending_ = static_cast<std::uint8_t>(pending_ & ~(1u << irq));
      return irq;
    }
  }
  return std::nullopt;
}

FarPointer InterruptController::Vector(int number) const {
  // Four bytes per vector, offset word first: number 08h has its offset at 20h, its segment at
  // 22h.
  const std::uint32_t entry = static_cast<std::uint32_t>(number & 0xFF) * 4;
  return {memory_.ReadWord(entry + 2), memory_.ReadWord(entry)};
}

void InterruptController::SetVector(int number, FarPointer address) {
  const std::uint32_t entry = static_cast<std::uint32_t>(number & 0xFF) * 4;
  memory_.WriteWord(entry, address.offset);
  memory_.WriteWord(entry + 2, address.segment);
}

void InterruptController::RegisterCode(FarPointer address, InterruptHandler handler) {
  // Pairs with equal linear() share one handler; registering again replaces it.
  code_[address.linear()] = std::move(handler);
}

const InterruptHandler* InterruptController::CodeAt(FarPointer address) const {
  auto found = code_.find(address.linear());
  // The pointer survives later insertions, even while its handler runs: unordered_map does not
  // move elements when it rehashes.
  return found == code_.end() ? nullptr : &found->second;
}

}  // namespace pc
