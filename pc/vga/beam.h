// Where the beam is at a machine time: frames of one timing counted from an epoch, every
// position an integer count of dots from it, so that no rounding accumulates over a run.
#pragma once

#include <cstdint>

#include "pc/core/time.h"
#include "pc/vga/display_timing.h"

namespace pc {

class Beam {
 public:
  // Begins a frame at `time_ps`; a timing unlike the last one's starts a new epoch there.
  void StartFrame(Picoseconds time_ps, const DisplayTiming& timing);

  const DisplayTiming& timing() const { return timing_; }
  Picoseconds frame_start_ps() const { return LineStartPs(0); }
  // The start of scan line `line` of the current frame; `lines_per_frame` gives the next frame's.
  Picoseconds LineStartPs(int line) const {
    return epoch_ps_ + timing_.DotTime((first_line_ + line) * timing_.dots_per_line());
  }

  // Input status 1 bits at `now_ps` (within the current frame): b0 display not enabled,
  // b3 vertical retrace. Worked out once for each stretch in which they stay the same.
  std::uint8_t InputStatus(Picoseconds now_ps) {
    if (now_ps < status_until_ps_ && now_ps >= status_from_ps_) return status_;
    return ComputeStatus(now_ps);
  }

 private:
  std::uint8_t ComputeStatus(Picoseconds now_ps);

  DisplayTiming timing_;
  bool started_ = false;
  Picoseconds epoch_ps_ = 0;
  std::int64_t first_line_ = 0;  // lines from the epoch to the current frame's first
  Picoseconds status_from_ps_ = 0;
  Picoseconds status_until_ps_ = 0;
  std::uint8_t status_ = 0;
};

}  // namespace pc
