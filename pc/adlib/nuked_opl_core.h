// SPDX-License-Identifier: GPL-2.0-or-later
// The OPL2 core from AdPlug's library: Nuked OPL3, which sounds as an OPL2 until its OPL3 bit is
// set (and the card's ports cannot reach that register).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "pc/adlib/opl_core.h"

struct _opl3_chip;

namespace pc {

class NukedOplCore : public OplCore {
 public:
  NukedOplCore();
  ~NukedOplCore() override;

  void Reset() override;
  void WriteRegister(std::uint8_t index, std::uint8_t value) override;
  void Generate(std::span<std::int16_t> samples) override;
  void SerializeState(StateSerializer& state) override;

 private:
  static constexpr std::size_t kChunkSamples = 512;

  std::unique_ptr<_opl3_chip> chip_;
  // The emulator writes stereo pairs; in OPL2 mode both sides carry the same voices.
  std::array<std::int16_t, 2 * kChunkSamples> stereo_{};
};

}  // namespace pc
