// SPDX-License-Identifier: GPL-2.0-or-later
// The Nuked OPL3 chip while it is silent, made cheap and kept exact: every operator's envelope has
// finished (full attenuation), so each operator's wave is only its sign, and no write waits in the
// chip's buffer to change that. The chip still turns its phases, feedback, counters and noise,
// and its output, a sum of those signs (0 to -9), is produced sample for sample as the chip would.
#pragma once

#include <cstdint>
#include <span>

extern "C" {
#include <adplug/nukedopl.h>
}

namespace pc {

// Whether `chip` is silent in that sense, in OPL2 mode without its rhythm section and at its own
// rate: then SilentOplSamples may produce its next samples.
bool OplIsSilent(const opl3_chip& chip);

// Produces `samples` (the left side) as OPL3_GenerateResampled would, and leaves the chip as it
// would, but for each operator's envelope output and step (eg_out, eg_inc), which the chip
// computes afresh at every sample: its next sample of its own brings them up to date.
void SilentOplSamples(opl3_chip& chip, std::span<std::int16_t> samples);

}  // namespace pc
