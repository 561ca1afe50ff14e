// Frame epochs and the input status bits read off the beam's position.
#include "pc/vga/beam.h"

#include <algorithm>

namespace pc {

void Beam::StartFrame(Picoseconds time_ps, const DisplayTiming& timing) {
  if (started_ && timing == timing_) {
    first_line_ += timing_.lines_per_frame;
  } else {
    timing_ = timing;
    epoch_ps_ = time_ps;
    first_line_ = 0;
    started_ = true;
  }
  status_from_ps_ = 0;
  status_until_ps_ = 0;
}

std::uint8_t Beam::ComputeStatus(Picoseconds now_ps) {
  const std::int64_t dots_per_line = timing_.dots_per_line();
  const Picoseconds since_epoch_ps = std::max<Picoseconds>(now_ps - epoch_ps_, 0);
  // The last dot begun by now, with the same rounding as the times of dots.
  std::int64_t dot = static_cast<std::int64_t>(static_cast<WideInteger>(since_epoch_ps) *
                                               timing_.dot_clock_hz / kPicosecondsPerSecond);
  while (timing_.DotTime(dot + 1) <= since_epoch_ps) ++dot;
  while (dot > 0 && timing_.DotTime(dot) > since_epoch_ps) --dot;

  const std::int64_t frame_first_dot = first_line_ * dots_per_line;
  const std::int64_t frame_dot = std::max<std::int64_t>(dot - frame_first_dot, 0);
  const int line = static_cast<int>(
      std::min<std::int64_t>(frame_dot / dots_per_line, timing_.lines_per_frame - 1));
  const int dot_in_line = static_cast<int>(frame_dot - std::int64_t{line} * dots_per_line);
  auto time_of = [&](int at_line, int at_dot) {
    return epoch_ps_ +
           timing_.DotTime(frame_first_dot + std::int64_t{at_line} * dots_per_line + at_dot);
  };

  const bool retrace =
      line >= timing_.vertical_retrace_start && line < timing_.vertical_retrace_end;
  status_ = retrace ? 0x08 : 0x00;
  if (line < timing_.display_lines) {
    if (dot_in_line < timing_.display_dots()) {
      status_from_ps_ = time_of(line, 0);
      status_until_ps_ = time_of(line, timing_.display_dots());
    } else {
      status_ |= 0x01;
      status_from_ps_ = time_of(line, timing_.display_dots());
      status_until_ps_ = time_of(line + 1, 0);
    }
    return status_;
  }
  // Below the display the bits change only where a vertical interval begins or ends.
  status_ |= 0x01;
  int first = timing_.display_lines;
  int next = timing_.lines_per_frame;
  for (const int boundary : {timing_.vertical_retrace_start, timing_.vertical_retrace_end}) {
    if (boundary <= line) first = std::max(first, boundary);
    if (boundary > line) next = std::min(next, boundary);
  }
  status_from_ps_ = time_of(first, 0);
  status_until_ps_ = time_of(next, 0);
  return status_;
}

}  // namespace pc
