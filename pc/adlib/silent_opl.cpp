// SPDX-License-Identifier: GPL-2.0-or-later
// The silent chip's samples: the steps of the chip's own sample, in its order, less what full
// attenuation makes moot.
#include "pc/adlib/silent_opl.h"

#include <algorithm>
#include <array>

namespace pc {
namespace {

constexpr int kSlotCount = 36;
constexpr int kChannelCount = 18;
constexpr std::uint8_t kEnvelopeOff = 0;
constexpr std::int16_t kFullAttenuation = 0x1ff;
constexpr std::uint16_t kBufferedWrite = 0x200;  // a write in the buffer not yet made
// The chip's resampler steps one sample of its own per sample out at its own rate: its ratio is
// one in its fixed point of 10 fraction bits.
constexpr std::int32_t kOwnRate = 1 << 10;
constexpr std::int16_t kRhythmMode = 0x20;
// The frequency multiplier of each register value, doubled (0 is one half).
constexpr std::array<std::uint32_t, 16> kMultiplier = {1,  2,  4,  6,  8,  10, 12, 14,
                                                       16, 18, 20, 20, 24, 24, 30, 30};

// A slot that takes part: one whose phase or output may still change.
struct Slots {
  std::array<opl3_slot*, kSlotCount> list;
  int count = 0;
};

bool PendingWrite(const opl3_chip& chip) {
  const std::uint32_t newest = (chip.writebuf_last + OPL_WRITEBUF_SIZE - 1) % OPL_WRITEBUF_SIZE;
  return (chip.writebuf[chip.writebuf_cur].reg & kBufferedWrite) != 0 ||
         (chip.writebuf[newest].reg & kBufferedWrite) != 0;
}

// A channel whose phases stand still and whose slots output 0 and feed back 0 stays so for good:
// its modulation comes only from itself.
bool ChannelAtRest(const opl3_chip& chip, const opl3_channel& channel) {
  if (channel.f_num != 0) return false;
  for (const opl3_slot* slot : channel.slots) {
    if (slot->out != 0 || slot->prout != 0 || slot->fbmod != 0) return false;
    if (((slot->pg_phase >> 9) & 0x200) != 0) return false;
    const std::int16_t* mod = slot->mod;
    if (mod != &chip.zeromod && mod != &channel.slots[0]->fbmod &&
        mod != &channel.slots[1]->fbmod && mod != &channel.slots[0]->out &&
        mod != &channel.slots[1]->out)
      return false;
  }
  return true;
}

void FeedBack(opl3_slot& slot) {
  const std::uint8_t feedback = slot.channel->fb;
  slot.fbmod =
      feedback != 0 ? static_cast<std::int16_t>((slot.prout + slot.out) >> (0x09 - feedback)) : 0;
  slot.prout = slot.out;
}

void TurnPhase(opl3_slot& slot, const opl3_chip& chip) {
  std::uint16_t f_num = slot.channel->f_num;
  if (slot.reg_vib != 0) {
    auto range = static_cast<std::int8_t>((f_num >> 7) & 7);
    const std::uint8_t position = chip.vibpos;
    if ((position & 3) == 0) {
      range = 0;
    } else if ((position & 1) != 0) {
      range = static_cast<std::int8_t>(range >> 1);
    }
    range = static_cast<std::int8_t>(range >> chip.vibshift);
    if ((position & 4) != 0) range = static_cast<std::int8_t>(-range);
    f_num = static_cast<std::uint16_t>(f_num + range);
  }
  const std::uint32_t base = static_cast<std::uint32_t>(f_num << slot.channel->block) >> 1;
  slot.pg_phase += (base * kMultiplier[slot.reg_mult & 0x0f]) >> 1;
}

// At full attenuation the wave's magnitude is 0: the sine's negative half gives -1 (its sign
// bit), the other OPL2 waves never go negative.
void Output(opl3_slot& slot) {
  const auto phase =
      static_cast<std::uint16_t>(static_cast<std::uint16_t>(slot.pg_phase >> 9) + *slot.mod);
  slot.out = slot.reg_wf == 0 && (phase & 0x200) != 0 ? -1 : 0;
}

std::int32_t Mix(const opl3_chip& chip, bool left) {
  std::int32_t mix = 0;
  for (const opl3_channel& channel : chip.channel) {
    std::int16_t sum = 0;
    for (const std::int16_t* out : channel.out) sum = static_cast<std::int16_t>(sum + *out);
    mix += static_cast<std::int16_t>(sum & (left ? channel.cha : channel.chb));
  }
  return mix;
}

std::int16_t Clip(std::int32_t sample) {
  return static_cast<std::int16_t>(std::clamp(sample, -32768, 32767));
}

void StepCounters(opl3_chip& chip) {
  if ((chip.noise & 1) != 0) chip.noise ^= 0x800302;
  chip.noise >>= 1;
  if ((chip.timer & 0x3f) == 0x3f)
    chip.tremolopos = static_cast<std::uint8_t>((chip.tremolopos + 1) % 210);
  chip.tremolo = static_cast<std::uint8_t>(
      (chip.tremolopos < 105 ? chip.tremolopos : 210 - chip.tremolopos) >> chip.tremoloshift);
  if ((chip.timer & 0x3ff) == 0x3ff) chip.vibpos = static_cast<std::uint8_t>((chip.vibpos + 1) & 7);
  ++chip.timer;
  ++chip.writebuf_samplecnt;
}

}  // namespace

bool OplIsSilent(const opl3_chip& chip) {
  if (chip.newm != 0 || (chip.rhy & kRhythmMode) != 0) return false;
  if (chip.rateratio != kOwnRate || chip.samplecnt != kOwnRate || PendingWrite(chip)) return false;
  return std::all_of(std::begin(chip.slot), std::end(chip.slot), [](const opl3_slot& slot) {
    return slot.eg_gen == kEnvelopeOff && slot.eg_rout == kFullAttenuation && slot.reg_wf < 4;
  });
}

void SilentOplSamples(opl3_chip& chip, std::span<std::int16_t> samples) {
  // The slots in the chip's order, split where it mixes each side: the left side after slot 14
  // (the last three carriers of the first bank come in a sample late), the right after 32.
  std::array<bool, kChannelCount> at_rest{};
  for (int channel = 0; channel < kChannelCount; ++channel)
    at_rest[channel] = ChannelAtRest(chip, chip.channel[channel]);
  Slots before_left, before_right, rest;
  for (int index = 0; index < kSlotCount; ++index) {
    opl3_slot& slot = chip.slot[index];
    if (at_rest[slot.channel - chip.channel]) continue;
    Slots& group = index < 15 ? before_left : index < 33 ? before_right : rest;
    group.list[group.count++] = &slot;
  }
  const auto run = [&chip](const Slots& slots) {
    for (int i = 0; i < slots.count; ++i) {
      FeedBack(*slots.list[i]);
      TurnPhase(*slots.list[i], chip);
      Output(*slots.list[i]);
    }
  };
  for (std::int16_t& sample : samples) {
    chip.oldsamples[0] = chip.samples[0];
    chip.oldsamples[1] = chip.samples[1];
    chip.samples[1] = Clip(chip.mixbuff[1]);
    run(before_left);
    chip.mixbuff[0] = Mix(chip, true);
    chip.samples[0] = Clip(chip.mixbuff[0]);
    run(before_right);
    chip.mixbuff[1] = Mix(chip, false);
    run(rest);
    StepCounters(chip);
    sample = chip.oldsamples[0];
  }
}

}  // namespace pc
