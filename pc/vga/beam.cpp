// SPDX-License-Identifier: GPL-2.0-or-later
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
  const std::int64_t clock_hz = timing_.dot_clock_hz;
  auto step_of = [&](std::int64_t dots) {
    const std::int64_t scaled = dots * kPicosecondsPerSecond;
    return Step{scaled / clock_hz, scaled % clock_hz};
  };
  line_step_ = step_of(timing_.dots_per_line());
  display_step_ = step_of(timing_.display_dots());
  lines_per_ps_ = 1.0 / static_cast<double>(line_step_.whole_ps);
  const auto lines = static_cast<std::size_t>(timing_.lines_per_frame) + 1;
  line_start_ps_.resize(lines);
  line_remainder_.resize(lines);
  Picoseconds start_ps = frame_origin_ps_;
  std::int64_t remainder = frame_remainder_;
  for (std::size_t line = 0; line < lines; ++line) {
    line_start_ps_[line] = start_ps;
    line_remainder_[line] = remainder;
    start_ps += line_step_.whole_ps;
    remainder += line_step_.remainder;
    if (remainder >= clock_hz) {
      remainder -= clock_hz;
      ++start_ps;
    }
  }
  status_from_ps_ = 0;
  status_until_ps_ = 0;
  status_line_ = 0;
}

std::uint8_t Beam::ComputeStatus(Picoseconds now_ps) {
  // The last line begun by now (the first when none has, the last when the frame is over):
  // a poll has mostly moved on by a line or none since the last answer, else estimated; then
  // settled against the lines' own starts.
  const int last_line = timing_.lines_per_frame - 1;
  int line = 0;
  if (now_ps > line_start_ps_[0]) {
    line = status_line_;
    if (line > last_line || line_start_ps_[line] > now_ps ||
        (line + 2 <= last_line && line_start_ps_[line + 2] <= now_ps)) {
      const double estimate = static_cast<double>(now_ps - line_start_ps_[0]) * lines_per_ps_;
      line = static_cast<int>(std::min<double>(estimate, last_line));
    }
    while (line < last_line && line_start_ps_[line + 1] <= now_ps) ++line;
    while (line > 0 && line_start_ps_[line] > now_ps) --line;
  }
  status_line_ = line;

  const bool retrace =
      line >= timing_.vertical_retrace_start && line < timing_.vertical_retrace_end;
  status_ = retrace ? 0x08 : 0x00;
  if (line < timing_.display_lines) {
    const Picoseconds display_end_ps = DisplayEndPs(line);
    if (now_ps < display_end_ps) {
      status_from_ps_ = line_start_ps_[line];
      status_until_ps_ = display_end_ps;
    } else {
      status_ |= 0x01;
      status_from_ps_ = display_end_ps;
      status_until_ps_ = line_start_ps_[line + 1];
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
  status_from_ps_ = line_start_ps_[first];
  status_until_ps_ = line_start_ps_[next];
  return status_;
}

}  // namespace pc
