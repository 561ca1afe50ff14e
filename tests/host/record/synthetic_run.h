// SPDX-License-Identifier: GPL-2.0-or-later
// A stand-in program for the recorder's video tests, whose every frame the test knows: a timed
// device that shows frames of the intro's mode (512 x 512 at 57.3 Hz), then of text mode
// (720 x 400 at 70.09 Hz), and plays a tone burst from each marked frame on, in place of the
// machine's own VGA and sound card.
//
// Every frame carries its number (mod 1024) as ten black or white blocks across its top tenth,
// a band of many colours in rows 35-75 % in the intro's mode, and a white bar in its bottom fifth
// when it is a marked frame.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/record/recording.h"
#include "pc/core/time.h"

namespace record_test {

inline constexpr int kNumberBlocks = 10;
inline constexpr std::uint32_t kNumberModulus = 1u << kNumberBlocks;

struct SyntheticScript {
  pc::Picoseconds text_mode_from_ps = 0;
  pc::Picoseconds length_ps = 0;  // the program exits when this much machine time has passed
  // Marked: the first frame ending at or after each of these, and the frames 0.2 s after it.
  std::vector<pc::Picoseconds> marks_ps;
};

struct SyntheticOutcome {
  record::RecordingResult result;
  std::vector<pc::Picoseconds> frame_end_ps;  // by frame number
  std::vector<pc::Picoseconds> onset_ps;      // where each mark's bar and tone begin
};

SyntheticOutcome RecordSyntheticRun(const SyntheticScript& script,
                                    const record::RecordingOptions& options);

// The number of the last frame that ended by `time_ps`, or -1 when none had.
std::int64_t FrameOnDisplay(const std::vector<pc::Picoseconds>& frame_end_ps,
                            pc::Picoseconds time_ps);

// Reads the block code back: `brightness(block)` is how bright the middle of block 0-9 is, 0-255.
std::uint32_t DecodeNumber(const std::function<int(int block)>& brightness);

}  // namespace record_test
