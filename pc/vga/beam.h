// SPDX-License-Identifier: GPL-2.0-or-later
// Where the beam is at a machine time: frames of one timing counted from an epoch, every
// position an integer count of dots from it, so that no rounding accumulates over a run. The
// epoch's part up to the frame's first dot is divided out once a frame, and the starts of the
// frame's lines are stepped out from there in whole picoseconds and remainders, so that the
// beam's questions within a frame need no division.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pc/core/machine_state.h"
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
    if (line >= 0 && static_cast<std::size_t>(line) < line_start_ps_.size())
      return line_start_ps_[static_cast<std::size_t>(line)];
    return DotStartPs(std::int64_t{line} * timing_.dots_per_line());
  }

  // Input status 1 bits at `now_ps` (within the current frame): b0 display not enabled,
  // b3 vertical retrace. Worked out once for each stretch in which they stay the same.
  std::uint8_t InputStatus(Picoseconds now_ps) {
    if (now_ps < status_until_ps_ && now_ps >= status_from_ps_) return status_;
    return ComputeStatus(now_ps);
  }
  // When the bits last returned by InputStatus next change.
  Picoseconds status_until_ps() const { return status_until_ps_; }
  // When the vertical retrace bit last returned by InputStatus next changes, or the frame ends.
  void SerializeState(StateSerializer& state) {
    state(timing_);
    state(started_);
    state(epoch_ps_);
    state(first_line_);
    state(frame_origin_ps_);
    state(frame_remainder_);
    state(line_step_);
    state(display_step_);
    state(lines_per_ps_);
    state(line_start_ps_);
    state(line_remainder_);
    state(status_from_ps_);
    state(status_until_ps_);
    state(status_);
    state(status_line_);
  }
  Picoseconds retrace_bit_until_ps() const {
    const int frame_end = timing_.lines_per_frame;
    const int start = std::min(timing_.vertical_retrace_start, frame_end);
    const int end = std::min(timing_.vertical_retrace_end, frame_end);
    if (status_ & 0x08) return line_start_ps_[static_cast<std::size_t>(end)];
    if (status_until_ps_ <= line_start_ps_[static_cast<std::size_t>(start)])
      return line_start_ps_[static_cast<std::size_t>(start)];
    return line_start_ps_[static_cast<std::size_t>(frame_end)];
  }

 private:
  std::uint8_t ComputeStatus(Picoseconds now_ps);
  // When the display of line `line` (0 to lines_per_frame - 1) ends.
  Picoseconds DisplayEndPs(int line) const {
    return line_start_ps_[line] + display_step_.whole_ps +
           (line_remainder_[line] + display_step_.remainder >= timing_.dot_clock_hz ? 1 : 0);
  }
  // When dot `frame_dot` of the current frame begins, counted from its first dot; the same as
  // the epoch plus DotTime of the dot's count from the epoch. A frame's dots times 10^12 fit 63
  // bits.
  Picoseconds DotStartPs(std::int64_t frame_dot) const {
    return frame_origin_ps_ +
           (frame_remainder_ + frame_dot * kPicosecondsPerSecond) / timing_.dot_clock_hz;
  }

  DisplayTiming timing_;
  bool started_ = false;
  Picoseconds epoch_ps_ = 0;
  std::int64_t first_line_ = 0;  // lines from the epoch to the current frame's first
  // The frame's first dot from the epoch, times 10^12 and divided by the dot clock: the whole
  // picoseconds (from the epoch's) and what was left over.
  Picoseconds frame_origin_ps_ = 0;
  std::int64_t frame_remainder_ = 0;
  // A count of dots times 10^12, divided by the dot clock.
  struct Step {
    Picoseconds whole_ps = 0;
    std::int64_t remainder = 0;
  };
  Step line_step_;     // a whole line
  Step display_step_;  // from a line's start to the end of its display
  double lines_per_ps_ = 0;
  // For lines 0 to lines_per_frame: the start, and the remainder left over at it.
  std::vector<Picoseconds> line_start_ps_;
  std::vector<std::int64_t> line_remainder_;
  Picoseconds status_from_ps_ = 0;
  Picoseconds status_until_ps_ = 0;
  std::uint8_t status_ = 0;
  int status_line_ = 0;  // the line of the last answer
};

}  // namespace pc
