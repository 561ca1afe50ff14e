// SPDX-License-Identifier: GPL-2.0-or-later
// Drives AdPlug's Nuked OPL3 emulator at the OPL2's own sample rate and takes one side of it.
#include "pc/adlib/nuked_opl_core.h"

#include <adplug/nemuopl.h>

#include <algorithm>

#include "pc/adlib/opl_timing.h"

namespace pc {

NukedOplCore::NukedOplCore() : chip_(std::make_unique<CNemuopl>(kOplSampleRateHz)) {}

NukedOplCore::~NukedOplCore() = default;

void NukedOplCore::Reset() {
  chip_->init();
}

void NukedOplCore::WriteRegister(std::uint8_t index, std::uint8_t value) {
  chip_->write(index, value);
}

void NukedOplCore::Generate(std::span<std::int16_t> samples) {
  while (!samples.empty()) {
    const std::size_t count = std::min(samples.size(), kChunkSamples);
    chip_->update(stereo_.data(), static_cast<int>(count));
    // The left side: the emulator outputs some channels on the right one sample late.
    for (std::size_t i = 0; i < count; ++i) samples[i] = stereo_[2 * i];
    samples = samples.subspan(count);
  }
}

}  // namespace pc
