// SPDX-License-Identifier: GPL-2.0-or-later
// Reads the built-in song module byte by byte as the HSC-Tracker layout defines it, without a
// player, and holds it to what the intro and the player rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "data/song_module.h"

namespace {

constexpr std::size_t InstrumentCount = 128;
constexpr std::size_t InstrumentSize = 12;
constexpr std::size_t OrderOffset = InstrumentCount * InstrumentSize;  // 600h
constexpr std::size_t OrderSize = 51;
constexpr std::size_t PatternsOffset = OrderOffset + OrderSize;  // 633h
constexpr std::size_t RowCount = 64;
constexpr std::size_t ChannelCount = 9;
constexpr std::size_t PatternSize = RowCount * ChannelCount * 2;

constexpr std::uint8_t KeyOff = 0x7F;
constexpr std::uint8_t Loop = 0xFF;
constexpr double TicksPerSecond = 1193182.0 / 65536.0;

struct Cell {
  std::uint8_t note;
  std::uint8_t effect;
};

bool IsInstrumentChange(const Cell& cell) {
  return (cell.note & 0x80) != 0;
}

std::size_t PatternCount() {
  return (SongModule.size() - PatternsOffset) / PatternSize;
}

std::uint8_t OrderEntry(std::size_t position) {
  return SongModule[OrderOffset + position];
}

Cell CellAt(std::size_t pattern, std::size_t row, std::size_t channel) {
  const std::size_t offset =
      PatternsOffset + pattern * PatternSize + (row * ChannelCount + channel) * 2;
  return {SongModule[offset], SongModule[offset + 1]};
}

std::array<std::uint8_t, InstrumentSize> Instrument(std::size_t number) {
  std::array<std::uint8_t, InstrumentSize> bytes{};
  for (std::size_t index = 0; index < InstrumentSize; ++index) {
    bytes[index] = SongModule[number * InstrumentSize + index];
  }
  return bytes;
}

// The instruments that can sound: each channel's own (the player gives channel N instrument
// N at the start) and those the patterns change to.
std::set<std::size_t> InstrumentsInUse() {
  std::set<std::size_t> used;
  for (std::size_t channel = 0; channel < ChannelCount; ++channel) used.insert(channel);
  for (std::size_t pattern = 0; pattern < PatternCount(); ++pattern) {
    for (std::size_t row = 0; row < RowCount; ++row) {
      for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
        const Cell cell = CellAt(pattern, row, channel);
        if (IsInstrumentChange(cell)) used.insert(cell.effect);
      }
    }
  }
  return used;
}

std::vector<std::uint8_t> PlayedOrder() {
  std::vector<std::uint8_t> played;
  for (std::size_t position = 0; position < OrderSize && OrderEntry(position) != Loop; ++position) {
    played.push_back(OrderEntry(position));
  }
  return played;
}

TEST(SongModule, HasTheSizeOfFivePatterns) {
  EXPECT_EQ(SongModule.size(), 7347u);
  EXPECT_EQ((SongModule.size() - PatternsOffset) % PatternSize, 0u);
  EXPECT_EQ(PatternCount(), 5u);
}

TEST(SongModule, OrderListPlaysElevenPositionsThenLoops) {
  const std::vector<std::uint8_t> expected = {0, 1, 1, 2, 2, 4, 1, 1, 3, 3, 4};
  EXPECT_EQ(PlayedOrder(), expected);
  EXPECT_EQ(OrderEntry(expected.size()), Loop);
  // The positions after the loop are never reached; they hold loops too, so even a stray
  // jump there would restart the song rather than play a pattern that is not there.
  for (std::size_t position = expected.size(); position < OrderSize; ++position) {
    EXPECT_EQ(OrderEntry(position), Loop) << "position " << position;
  }
}

TEST(SongModule, OrderListStartsOnAPatternAndNoJumpLandsOnAJump) {
  ASSERT_LT(OrderEntry(0), 0x80);
  for (std::size_t position = 0; position < OrderSize; ++position) {
    const std::uint8_t entry = OrderEntry(position);
    if (entry < 0x80) {
      EXPECT_LT(entry, PatternCount()) << "position " << position;
    } else if (entry != Loop) {
      const std::size_t target = entry & 0x7F;
      ASSERT_LT(target, PatternCount()) << "jump at position " << position;
      EXPECT_LT(OrderEntry(target), 0x80) << "jump at position " << position;
    }
  }
}

TEST(SongModule, EveryPatternIsPlayed) {
  const std::vector<std::uint8_t> played = PlayedOrder();
  for (std::size_t pattern = 0; pattern < PatternCount(); ++pattern) {
    EXPECT_NE(std::find(played.begin(), played.end(), pattern), played.end())
        << "pattern " << pattern;
  }
}

TEST(SongModule, EveryCellIsANoteKeyOffOrInstrumentChange) {
  for (std::size_t pattern = 0; pattern < PatternCount(); ++pattern) {
    for (std::size_t row = 0; row < RowCount; ++row) {
      for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
        const Cell cell = CellAt(pattern, row, channel);
        SCOPED_TRACE(::testing::Message()
                     << "pattern " << pattern << " row " << row << " channel " << channel);
        if (IsInstrumentChange(cell)) {
          EXPECT_LT(cell.effect, InstrumentCount);
        } else {
          EXPECT_TRUE(cell.note <= 96 || cell.note == KeyOff) << int{cell.note};
        }
      }
    }
  }
}

TEST(SongModule, InstrumentsInUseHoldOperatorSettingsAndTheRestAreZero) {
  const std::set<std::size_t> used = InstrumentsInUse();
  for (std::size_t number = 0; number < InstrumentCount; ++number) {
    const auto bytes = Instrument(number);
    SCOPED_TRACE(::testing::Message() << "instrument " << number);
    if (!used.contains(number)) {
      EXPECT_EQ(bytes, (std::array<std::uint8_t, InstrumentSize>{}));
      continue;
    }
    EXPECT_NE(bytes[4] >> 4, 0) << "carrier attack 0 never sounds";
    EXPECT_EQ(bytes[8] & 0xF0, 0) << "feedback and connection only";
    EXPECT_LE(bytes[9], 3) << "carrier waveform";
    EXPECT_LE(bytes[10], 3) << "modulator waveform";
    EXPECT_EQ(bytes[11] & 0x0F, 0) << "the fine tune is the high nibble";
  }
}

// Channel N starts the song on instrument N; a pattern that changes one must give it back by
// its end, or the next pattern (another one at each pass) would play with a wrong sound.
TEST(SongModule, PatternsEndWithEveryChannelOnItsOwnInstrument) {
  for (std::size_t pattern = 0; pattern < PatternCount(); ++pattern) {
    for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
      std::size_t instrument = channel;
      for (std::size_t row = 0; row < RowCount; ++row) {
        const Cell cell = CellAt(pattern, row, channel);
        if (IsInstrumentChange(cell)) instrument = cell.effect;
      }
      EXPECT_EQ(instrument, channel) << "pattern " << pattern << " channel " << channel;
    }
  }
}

// Walks the played positions with the speed commands (Fx: x + 1 ticks a row, at once) and
// pattern breaks (01), from the player's start speed of 2 ticks a row. Position jumps (Dx)
// would change which positions play, so the walk insists there are none.
TEST(SongModule, OneRoundLastsBetweenOneMinuteAndNinetySeconds) {
  int speed = 2;
  long ticks = 0;
  for (const std::uint8_t pattern : PlayedOrder()) {
    for (std::size_t row = 0; row < RowCount; ++row) {
      bool pattern_break = false;
      for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
        const Cell cell = CellAt(pattern, row, channel);
        if (IsInstrumentChange(cell)) continue;
        if ((cell.effect & 0xF0) == 0xF0) speed = (cell.effect & 0x0F) + 1;
        EXPECT_NE(cell.effect & 0xF0, 0xD0) << "pattern " << int{pattern} << " row " << row;
        if (cell.effect == 0x01) pattern_break = true;
      }
      ticks += speed;
      if (pattern_break) break;
    }
  }
  const double seconds = ticks / TicksPerSecond;
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 90.0);
}

TEST(SongModule, FileForPlayersHoldsTheSameBytes) {
  std::ifstream file(SONG_MODULE_FILE, std::ios::binary);
  ASSERT_TRUE(file) << SONG_MODULE_FILE;
  const std::istreambuf_iterator<char> begin(file), end;
  const std::vector<std::uint8_t> bytes(begin, end);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), SongModule.begin(), SongModule.end()));
}

}  // namespace
