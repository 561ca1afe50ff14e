// SPDX-License-Identifier: GPL-2.0-or-later
// Reads an instrument's named fields ("attack=15") into its voice and its two operators, and
// knows which fields are still missing, since every instrument must give all of them.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/song_compiler/song.h"

namespace song_compiler {

enum class InstrumentPart { kVoice, kModulator, kCarrier };

std::optional<InstrumentPart> ParseInstrumentPart(std::string_view word);

class InstrumentFields {
 public:
  // Applies one "name=value" to the part; returns an error message, empty when it applied.
  std::string Apply(Instrument& instrument, InstrumentPart part, std::string_view assignment);

  // The fields not given yet, as "voice.feedback", "carrier.attack", ...
  std::vector<std::string> Missing() const;

 private:
  std::set<std::string> given_;
};

}  // namespace song_compiler
