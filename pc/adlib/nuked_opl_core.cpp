// SPDX-License-Identifier: GPL-2.0-or-later
// Drives AdPlug's Nuked OPL3 emulator at the OPL2's own sample rate and takes one side of it;
// while the chip is silent, its cheap exact form makes the samples.
#include "pc/adlib/nuked_opl_core.h"

#include <algorithm>

#include "pc/adlib/opl_timing.h"
#include "pc/adlib/silent_opl.h"
#include "pc/core/machine_state.h"

namespace pc {

NukedOplCore::NukedOplCore() : chip_(std::make_unique<opl3_chip>()) {
  Reset();
}

NukedOplCore::~NukedOplCore() = default;

void NukedOplCore::Reset() {
  OPL3_Reset(chip_.get(), kOplSampleRateHz);
}

void NukedOplCore::WriteRegister(std::uint8_t index, std::uint8_t value) {
  OPL3_WriteRegBuffered(chip_.get(), index, value);
}

void NukedOplCore::SerializeState(StateSerializer& state) {
  // The chip holds pointers into itself (each slot's modulator and channel, each channel's
  // slots): as bytes loaded into this same chip they point where they did. A checkpoint of
  // another machine's chip never gets here (the machine refuses it).
  state(*chip_);
}

void NukedOplCore::Generate(std::span<std::int16_t> samples) {
  // All but the last sample the silent way: the chip's own last one brings up to date what the
  // silent way leaves (the envelopes' outputs), before any write can reach it.
  if (samples.size() > 1 && OplIsSilent(*chip_)) {
    SilentOplSamples(*chip_, samples.first(samples.size() - 1));
    samples = samples.last(1);
  }
  while (!samples.empty()) {
    const std::size_t count = std::min(samples.size(), kChunkSamples);
    OPL3_GenerateStream(chip_.get(), stereo_.data(), static_cast<std::uint32_t>(count));
    // The left side: the emulator outputs some channels on the right one sample late.
    for (std::size_t i = 0; i < count; ++i) samples[i] = stereo_[2 * i];
    samples = samples.subspan(count);
  }
}

}  // namespace pc
