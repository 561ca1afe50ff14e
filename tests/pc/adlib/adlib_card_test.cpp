// SPDX-License-Identifier: GPL-2.0-or-later
// The AdLib card on a bare machine: its ports, the timing of its samples, and that each write
// sounds from its own moment.
#include "pc/adlib/adlib_card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "pc/adlib/opl_timing.h"
#include "pc/core/machine.h"

namespace pc {
namespace {

class SampleRecorder : public MachineObserver {
 public:
  void OnSamples(std::span<const std::int16_t> block) override {
    samples.insert(samples.end(), block.begin(), block.end());
  }
  std::vector<std::int16_t> samples;
};

class AdlibCardTest : public ::testing::Test {
 protected:
  AdlibCardTest() {
    machine_.DisableInterrupts();  // no BIOS here to take the timer's ticks
    machine_.set_observer(&recorder_);
    card_ = machine_.Attach(std::make_unique<AdlibCard>(machine_));
  }

  void Write(std::uint8_t index, std::uint8_t value) {
    machine_.Out(0x388, index);
    machine_.Out(0x389, value);
  }

  // Channel 0 as a sine organ: sustained, instant attack, the given release rate.
  void SetUpVoice(std::uint8_t release_rate) {
    Write(0x20, 0x21);  // modulator: sustain, multiplier 1
    Write(0x23, 0x21);  // carrier
    Write(0x40, 0x3F);  // modulator silent
    Write(0x43, 0x00);  // carrier at full level
    Write(0x60, 0xF0);
    Write(0x63, 0xF0);
    Write(0x80, static_cast<std::uint8_t>(release_rate));
    Write(0x83, static_cast<std::uint8_t>(release_rate));
    Write(0xC0, 0x01);  // additive: the carrier alone
    Write(0xA0, 0x44);  // about 440 Hz in block 4
  }

  // The loudest sample in [first, last).
  int Peak(std::int64_t first, std::int64_t last) const {
    int peak = 0;
    for (std::int64_t i = first; i < last; ++i)
      peak = std::max(peak, std::abs(static_cast<int>(recorder_.samples[i])));
    return peak;
  }

  Machine machine_{MachineProfile{}};
  SampleRecorder recorder_;
  AdlibCard* card_ = nullptr;
};

TEST_F(AdlibCardTest, SampleCountFollowsMachineTimeExactly) {
  for (const Picoseconds time_ps :
       {Picoseconds{1}, Microseconds(20), Milliseconds(1) + 7, Milliseconds(999),
        kPicosecondsPerSecond, 3 * kPicosecondsPerSecond + 12'345}) {
    machine_.AdvanceTo(time_ps);
    // Produced in blocks: never ahead of time, never more than a block behind.
    EXPECT_LE(card_->samples_produced(), OplSamplesBefore(time_ps));
    EXPECT_GT(card_->samples_produced(), OplSamplesBefore(time_ps) - AdlibCard::kBlockSamples);
  }
  machine_.AdvanceTo(kPicosecondsPerSecond * 10);
  Write(0xA0, 0x00);  // a write brings the samples up to its moment
  EXPECT_EQ(card_->samples_produced(), OplSamplesBefore(machine_.now_ps()));
  EXPECT_EQ(OplSamplesBefore(kPicosecondsPerSecond), 49'716);
  EXPECT_EQ(static_cast<std::int64_t>(recorder_.samples.size()), card_->samples_produced());
}

TEST_F(AdlibCardTest, SamplesBeforeAKeyOnAreSilentAndAfterItNot) {
  SetUpVoice(0x0F);
  machine_.AdvanceTo(Milliseconds(10) + 333);
  Write(0xB0, 0x31);  // key on, block 4
  const std::int64_t key_on = OplSamplesBefore(machine_.now_ps());
  machine_.AdvanceTo(Milliseconds(30));
  Write(0xB0, 0x00);
  ASSERT_GT(static_cast<std::int64_t>(recorder_.samples.size()), key_on + 100);
  EXPECT_EQ(Peak(0, key_on), 0);
  // The chip's pipeline delays the output by a few samples, not more.
  EXPECT_GT(Peak(key_on, key_on + 8), 0);
  EXPECT_GT(Peak(key_on + 50, key_on + 100), 4000);
}

TEST_F(AdlibCardTest, KeyOffThenKeyOnWithinATickRestartsTheNote) {
  SetUpVoice(0x0F);  // fast release: a keyed-off note dies within a millisecond or two
  Write(0xB0, 0x31);
  machine_.AdvanceTo(Milliseconds(20));
  Write(0xB0, 0x11);  // key off
  const std::int64_t key_off = OplSamplesBefore(machine_.now_ps());
  machine_.AdvanceTo(Milliseconds(24));  // far less than a timer tick of 55 ms
  Write(0xB0, 0x31);                     // key on again
  const std::int64_t key_on = OplSamplesBefore(machine_.now_ps());
  machine_.AdvanceTo(Milliseconds(40));
  Write(0xB0, 0x00);
  const int sounding = Peak(key_off - 200, key_off);
  EXPECT_GT(sounding, 4000);
  EXPECT_LT(Peak(key_on - 50, key_on), sounding / 20);  // released in between
  EXPECT_GT(Peak(key_on + 100, key_on + 300), sounding / 2);
}

TEST_F(AdlibCardTest, StatusAndDetectionThroughThePorts) {
  EXPECT_EQ(machine_.In(0x388) & 0xE0, 0);
  EXPECT_EQ(machine_.In(0x389), 0xFF);
  Write(0x04, 0x60);
  Write(0x04, 0x80);
  const std::uint8_t before = machine_.In(0x388);
  Write(0x02, 0xFF);
  Write(0x04, 0x21);
  machine_.Advance(Microseconds(79));
  EXPECT_EQ(machine_.In(0x388) & 0xE0, 0xC0);  // the read's own microsecond makes 80
  EXPECT_EQ(before & 0xE0, 0x00);
}

TEST_F(AdlibCardTest, AStatusPolledInALoopSeesTheOverflowAtItsOwnMicrosecond) {
  // Timer 2 runs masked: its overflows at 320 us steps must not end a wait for timer 1.
  Write(0x03, 0xFF);
  Write(0x02, 0x00);  // timer 1: 256 units of 80 us
  Write(0x04, 0x23);  // mask timer 2, start both
  int reads = 0;
  do {
    ++reads;
  } while ((machine_.In(0x388) & 0x40) == 0);
  EXPECT_EQ(reads, 256 * 80);
  EXPECT_EQ(machine_.In(0x388) & 0xE0, 0xC0);  // and it stays set
}

TEST(AdlibCardWithoutObserver, StillKeepsTime) {
  Machine machine{MachineProfile{}};
  machine.DisableInterrupts();
  auto* card = machine.Attach(std::make_unique<AdlibCard>(machine));
  machine.AdvanceTo(kPicosecondsPerSecond);
  EXPECT_GT(card->samples_produced(), 49'716 - AdlibCard::kBlockSamples);
}

}  // namespace
}  // namespace pc
