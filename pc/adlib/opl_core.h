// SPDX-License-Identifier: GPL-2.0-or-later
// The FM synthesiser of the sound card as the card sees it: registers in, samples out. The card
// around it owns the ports, the timers and the timing, so another core can take this one's place.
#pragma once

#include <cstdint>
#include <span>

namespace pc {

class StateSerializer;

class OplCore {
 public:
  virtual ~OplCore() = default;
  // Power-on state: every register 0, every voice silent.
  virtual void Reset() = 0;
  // Takes effect from the next sample that Generate produces.
  virtual void WriteRegister(std::uint8_t index, std::uint8_t value) = 0;
  // Fills `samples` with the next mono samples at the chip's rate of 49,716 a second.
  virtual void Generate(std::span<std::int16_t> samples) = 0;
  // The chip's state for a checkpoint, saved and loaded in place (machine_state.h).
  virtual void SerializeState(StateSerializer& state) = 0;
};

}  // namespace pc
