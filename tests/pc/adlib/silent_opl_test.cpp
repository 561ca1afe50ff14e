// SPDX-License-Identifier: GPL-2.0-or-later
// The core's cheap way through silence gives what the chip itself gives, sample for sample, and
// leaves it as the chip would: random voices (feedback, vibrato, tremolo, every OPL2 wave, both
// connections) played, released into silence, held silent for many blocks, and played again.
#include "pc/adlib/silent_opl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "pc/adlib/nuked_opl_core.h"
#include "pc/adlib/opl_timing.h"

namespace pc {
namespace {

// The chip driven as the core drives it, without the cheap way.
class PlainChip {
 public:
  PlainChip() : chip_(std::make_unique<opl3_chip>()) { OPL3_Reset(chip_.get(), kOplSampleRateHz); }
  void Write(std::uint8_t index, std::uint8_t value) {
    OPL3_WriteRegBuffered(chip_.get(), index, value);
  }
  std::vector<std::int16_t> Generate(std::size_t count) {
    std::vector<std::int16_t> stereo(2 * count);
    OPL3_GenerateStream(chip_.get(), stereo.data(), static_cast<std::uint32_t>(count));
    std::vector<std::int16_t> left(count);
    for (std::size_t i = 0; i < count; ++i) left[i] = stereo[2 * i];
    return left;
  }
  bool silent() const { return OplIsSilent(*chip_); }

 private:
  std::unique_ptr<opl3_chip> chip_;
};

constexpr int kOperatorOffsets[9][2] = {{0x00, 0x03}, {0x01, 0x04}, {0x02, 0x05},
                                        {0x08, 0x0B}, {0x09, 0x0C}, {0x0A, 0x0D},
                                        {0x10, 0x13}, {0x11, 0x14}, {0x12, 0x15}};

class Pair {
 public:
  void Write(std::uint8_t index, std::uint8_t value) {
    core_.WriteRegister(index, value);
    plain_.Write(index, value);
  }
  // Blocks of the given size; every sample of the core must equal the chip's own.
  void Play(std::size_t samples, std::size_t block, const char* what) {
    for (std::size_t done = 0; done < samples; done += block) {
      if (plain_.silent()) ++silent_blocks_;
      std::vector<std::int16_t> from_core(block);
      core_.Generate(from_core);
      ASSERT_EQ(from_core, plain_.Generate(block)) << what << ", " << done << " samples in";
    }
  }
  int silent_blocks() const { return silent_blocks_; }

 private:
  NukedOplCore core_;
  PlainChip plain_;
  int silent_blocks_ = 0;
};

void SetUpVoices(Pair& pair, std::mt19937& random, bool short_release) {
  std::uniform_int_distribution<int> byte(0, 255);
  pair.Write(0x01, 0x20);                                            // the waves beyond the sine
  pair.Write(0xBD, static_cast<std::uint8_t>(byte(random) & 0xC0));  // tremolo and vibrato depth
  for (int channel = 0; channel < 9; ++channel) {
    for (const int offset : kOperatorOffsets[channel]) {
      const auto slot = static_cast<std::uint8_t>(offset);
      pair.Write(0x20 + slot, static_cast<std::uint8_t>(byte(random)));  // AM, VIB, EG type, mult
      pair.Write(0x40 + slot, static_cast<std::uint8_t>(byte(random) & 0xDF));  // KSL, level
      pair.Write(0x60 + slot, static_cast<std::uint8_t>(byte(random) | 0x88));  // attack, decay
      // Sustain and release: released quickly into silence, or slowly.
      const int release = short_release ? 0x0C + (byte(random) & 3) : 1 + (byte(random) & 7);
      pair.Write(0x80 + slot, static_cast<std::uint8_t>((byte(random) & 0xF0) | release));
      pair.Write(0xE0 + slot, static_cast<std::uint8_t>(byte(random) & 3));
    }
    pair.Write(0xC0 + channel, static_cast<std::uint8_t>(byte(random) & 0x0F));  // feedback, FM/AM
    pair.Write(0xA0 + channel, static_cast<std::uint8_t>(byte(random)));
  }
}

void KeyAll(Pair& pair, std::mt19937& random, bool on) {
  for (int channel = 0; channel < 9; ++channel) {
    const auto block_and_f_num = static_cast<std::uint8_t>(random() & 0x1F);
    pair.Write(0xB0 + channel, static_cast<std::uint8_t>(block_and_f_num | (on ? 0x20 : 0)));
  }
}

TEST(SilentOplTest, SilenceIsMadeAsTheChipMakesIt) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Pair pair;
    pair.Play(300, 100, "silent from power-on");
    SetUpVoices(pair, random, true);
    KeyAll(pair, random, true);
    pair.Play(4000, 256, "playing");
    KeyAll(pair, random, false);
    // Long enough for the envelopes to finish and for the vibrato and tremolo to move on.
    pair.Play(60000, 256, "released into silence");
    pair.Play(3000, 1 + seed * 37 % 200, "silent, in blocks of another size");
    SetUpVoices(pair, random, false);
    KeyAll(pair, random, true);
    pair.Play(8000, 256, "playing again");
    EXPECT_GT(pair.silent_blocks(), 150) << "the cheap way was hardly taken";
  }
}

}  // namespace
}  // namespace pc
