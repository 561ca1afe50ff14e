// SPDX-License-Identifier: GPL-2.0-or-later
// The song as its text source describes it: instruments, order list and patterns, before they
// are laid out as module bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace song_compiler {

inline constexpr int ChannelCount = 9;
inline constexpr int RowCount = 64;
inline constexpr int InstrumentSlotCount = 128;
inline constexpr int OrderSlotCount = 51;
// The player wraps its position at 50, so a 51st order entry would never be played.
inline constexpr int PlayableOrderCount = 50;
inline constexpr int MaxPatternCount = 50;

inline constexpr std::uint8_t KeyOffNote = 0x7F;
inline constexpr std::uint8_t InstrumentChangeNote = 0x80;
inline constexpr std::uint8_t OrderLoop = 0xFF;
inline constexpr std::uint8_t OrderJump = 0x80;

// One FM operator, in the units of the OPL2 registers it ends up in.
struct Operator {
  int multiplier = 0;  // register value: 0 is one half, 1 to 15 multiply
  int attack = 0;
  int decay = 0;
  int sustain = 0;  // sustain level: 0 is loudest, 15 is 45 dB down
  int release = 0;
  int total_level = 0;           // attenuation in 0.75 dB steps, 0 is loudest
  int key_scale_level_bits = 0;  // OPL2 register bits 7-6 as the chip reads them
  int waveform = 0;
  bool sustained = false;  // hold at the sustain level until key off
  bool tremolo = false;
  bool vibrato = false;
  bool key_scale_rate = false;
};

struct Instrument {
  int number = 0;
  std::string name;
  int line = 0;
  bool additive = false;  // both operators sound instead of the modulator driving the carrier
  int feedback = 0;
  int fine_tune = 0;  // added to every F-number the instrument plays
  Operator modulator;
  Operator carrier;
};

struct Cell {
  std::uint8_t note = 0;
  std::uint8_t effect = 0;
};

struct Pattern {
  int number = 0;
  int line = 0;
  std::array<int, RowCount> row_lines{};
  std::array<std::array<Cell, ChannelCount>, RowCount> rows{};
};

struct Song {
  std::vector<Instrument> instruments;
  std::vector<std::uint8_t> order;  // pattern numbers, OrderLoop, or OrderJump + position
  int order_line = 0;
  std::vector<Pattern> patterns;  // sorted by number once parsed
};

}  // namespace song_compiler
