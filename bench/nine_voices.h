// SPDX-License-Identifier: GPL-2.0-or-later
// The sound core's steady load for the paced benchmarks: nine voices sounding, an organ-like
// patch on each channel and a different note apiece.
#pragma once

#include <cstdint>

#include "pc/adlib/nuked_opl_core.h"

namespace bench {

inline void SoundNineVoices(pc::NukedOplCore& core) {
  core.Reset();
  constexpr std::uint8_t kOperator[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
  constexpr std::uint8_t kPatch[][2] = {{0x20, 0x21}, {0x40, 0x18}, {0x60, 0xF4}, {0x80, 0x44}};
  for (int channel = 0; channel < 9; ++channel) {
    for (const auto& [base, value] : kPatch) {
      core.WriteRegister(static_cast<std::uint8_t>(base + kOperator[channel]), value);
      core.WriteRegister(static_cast<std::uint8_t>(base + kOperator[channel] + 3), value);
    }
    core.WriteRegister(static_cast<std::uint8_t>(0xA0 + channel),
                       static_cast<std::uint8_t>(0x40 + 16 * channel));
    core.WriteRegister(static_cast<std::uint8_t>(0xB0 + channel), 0x31);
  }
}

}  // namespace bench
