// SPDX-License-Identifier: GPL-2.0-or-later
// Module bytes. Each instrument byte goes to one OPL2 register of the channel's operators;
// the comments name the register (op = the channel's operator offset).
#include "tools/song_compiler/module_layout.h"

#include <algorithm>

namespace song_compiler {
namespace {

// Register 20h: tremolo, vibrato, sustaining envelope, key scale rate, multiplier.
std::uint8_t CharacterByte(const Operator& op) {
  return static_cast<std::uint8_t>((op.tremolo ? 0x80 : 0) | (op.vibrato ? 0x40 : 0) |
                                   (op.sustained ? 0x20 : 0) | (op.key_scale_rate ? 0x10 : 0) |
                                   op.multiplier);
}

// Register 40h: key scale level and total level. The loader toggles bit 7 wherever bit 6 is
// set; that change is its own inverse, so applying it here makes the chip see what we wrote.
std::uint8_t LevelByte(const Operator& op) {
  int key_scale_bits = op.key_scale_level_bits;
  if (key_scale_bits & 0x40) key_scale_bits ^= 0x80;
  return static_cast<std::uint8_t>(key_scale_bits | op.total_level);
}

// Register 60h: attack and decay rates.
std::uint8_t AttackDecayByte(const Operator& op) {
  return static_cast<std::uint8_t>(op.attack << 4 | op.decay);
}

// Register 80h: sustain level and release rate.
std::uint8_t SustainReleaseByte(const Operator& op) {
  return static_cast<std::uint8_t>(op.sustain << 4 | op.release);
}

}  // namespace

std::array<std::uint8_t, InstrumentByteCount> EncodeInstrument(const Instrument& instrument) {
  const Operator& carrier = instrument.carrier;
  const Operator& modulator = instrument.modulator;
  return {
      CharacterByte(carrier),                                    // 23h + op
      CharacterByte(modulator),                                  // 20h + op
      LevelByte(carrier),                                        // 43h + op
      LevelByte(modulator),                                      // 40h + op
      AttackDecayByte(carrier),                                  // 63h + op
      AttackDecayByte(modulator),                                // 60h + op
      SustainReleaseByte(carrier),                               // 83h + op
      SustainReleaseByte(modulator),                             // 80h + op
      static_cast<std::uint8_t>(instrument.feedback << 1 |       // C0h + channel
                                (instrument.additive ? 1 : 0)),  //
      static_cast<std::uint8_t>(carrier.waveform),               // E3h + op
      static_cast<std::uint8_t>(modulator.waveform),             // E0h + op
      static_cast<std::uint8_t>(instrument.fine_tune << 4),      // F-number fine tune
  };
}

std::vector<std::uint8_t> BuildModule(const Song& song) {
  std::vector<std::uint8_t> module(PatternsOffset + song.patterns.size() * PatternByteCount, 0);
  for (const Instrument& instrument : song.instruments) {
    const auto bytes = EncodeInstrument(instrument);
    std::copy(bytes.begin(), bytes.end(), module.begin() + instrument.number * InstrumentByteCount);
  }
  // Positions after the song's own list hold loops, so a stray jump there restarts the song.
  std::fill_n(module.begin() + OrderOffset, OrderSlotCount, OrderLoop);
  std::copy(song.order.begin(), song.order.end(), module.begin() + OrderOffset);
  auto out = module.begin() + PatternsOffset;
  for (const Pattern& pattern : song.patterns) {
    for (const auto& row : pattern.rows) {
      for (const Cell& cell : row) {
        *out++ = cell.note;
        *out++ = cell.effect;
      }
    }
  }
  return module;
}

}  // namespace song_compiler
