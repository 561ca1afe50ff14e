// SPDX-License-Identifier: GPL-2.0-or-later
// Moments of a run as the recorder's options and the key scripts name them: seconds of machine
// time ("2.5"), a frame number ("f300"), or the moment the program exits ("end").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/core/time.h"

namespace host {

// The longest time any time argument may name: the picosecond count holds it, with room for what
// a run adds to it (a key's hold, a frame's length).
inline constexpr double kLongestSeconds = 9'000'000;

// A number of seconds from 0 (or more than 0 unless `allow_zero`) up to kLongestSeconds, as
// picoseconds; nothing, with the reason in `error` (after "is not ..."), otherwise. A plain
// decimal ("7862400.123") is read exactly, to the picosecond; other forms (an exponent) as the
// nearest double.
std::optional<pc::Picoseconds> ParseSeconds(std::string_view text, bool allow_zero,
                                            std::string* error);

// Picoseconds as the shortest plain decimal of seconds that ParseSeconds reads back exactly
// ("12.345", "3", "0.000000000001").
std::string FormatSeconds(pc::Picoseconds time_ps);

struct Moment {
  enum class Kind { kTime, kFrame, kEnd };
  Kind kind = Kind::kTime;
  pc::Picoseconds time_ps = 0;
  std::uint64_t frame = 0;
  std::string label;  // as typed; names the file or folder made at this moment
};

// Parses one moment; `allow_end` admits "end". Nothing if the text is not a moment, with the
// reason in `error` when given.
std::optional<Moment> ParseMoment(std::string_view text, bool allow_end,
                                  std::string* error = nullptr);
// Parses a comma-separated list of moments; sets `error` on the first bad one.
std::optional<std::vector<Moment>> ParseMoments(std::string_view text, bool allow_end,
                                                std::string* error);

}  // namespace host
