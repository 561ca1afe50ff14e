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
  const WideInteger first_dot_scaled =
      static_cast<WideInteger>(first_line_) * timing_.dots_per_line() * kPicosecondsPerSecond;
  frame_origin_ps_ = epoch_ps_ + static_cast<Picoseconds>(first_dot_scaled / timing_.dot_clock_hz);
  frame_remainder_ = static_cast<std::int64_t>(first_dot_scaled % timing_.dot_clock_hz);
  status_from_ps_ = 0;
  status_until_ps_ = 0;
}

std::uint8_t Beam::ComputeStatus(Picoseconds now_ps) {
  const std::int64_t dots_per_line = timing_.dots_per_line();
  const std::int64_t frame_dots = std::int64_t{timing_.lines_per_frame} * dots_per_line;
  // The last dot of the frame begun by now, with the same rounding as the times of dots (none
  // before the frame's first; a read is never made past the frame's end, but the count stops
  // there so that it cannot overflow).
  std::int64_t frame_dot = 0;
  if (now_ps > frame_origin_ps_) {
    const Picoseconds elapsed_ps = std::min(now_ps - frame_origin_ps_, kPicosecondsPerSecond / 4);
    frame_dot = std::min(frame_dots, elapsed_ps * timing_.dot_clock_hz / kPicosecondsPerSecond);
    while (frame_dot < frame_dots && DotStartPs(frame_dot + 1) <= now_ps) ++frame_dot;
    while (frame_dot > 0 && DotStartPs(frame_dot) > now_ps) --frame_dot;
  }
  const int line = static_cast<int>(
      std::min<std::int64_t>(frame_dot / dots_per_line, timing_.lines_per_frame - 1));
  const int dot_in_line = static_cast<int>(frame_dot - std::int64_t{line} * dots_per_line);
  auto time_of = [&](int at_line, int at_dot) {
    return DotStartPs(std::int64_t{at_line} * dots_per_line + at_dot);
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
