// SPDX-License-Identifier: GPL-2.0-or-later
// Formatting and throttling of the video's progress line.
#include "host/record/video/video_progress.h"

#include <algorithm>

namespace record {
namespace {

// Update draws no more often than this, which is at most four times a second; Finish ignores it.
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

}  // namespace

// last_drawn_ starts at start_, so the first line appears no sooner than one interval into the
// run.
VideoProgress::VideoProgress(std::optional<pc::Picoseconds> total_ps, std::FILE* stream)
    : total_ps_(total_ps),
      stream_(stream),
      start_(std::chrono::steady_clock::now()),
      last_drawn_(start_) {}

std::string VideoProgress::Describe(pc::Picoseconds done_ps,
                                    std::optional<pc::Picoseconds> total_ps, double host_seconds) {
  char text[160];
  const double done_seconds = pc::ToSeconds(done_ps);
  // At zero elapsed time the speed is shown as 0 rather than divided by zero. 90 s of machine time
  // in 60 s gives "1.5x", and 1200 s in 60 s gives "20x".
  const double speed = host_seconds > 0 ? done_seconds / host_seconds : 0;
  const int speed_decimals = speed < 10 ? 1 : 0;
  // A total of zero counts as unknown, which also keeps it out of the division for the percentage.
  if (total_ps && *total_ps > 0) {
    // The run may go past its expected total, so the percentage stops at 100.
    const double percent = std::min(100.0, 100.0 * done_seconds / pc::ToSeconds(*total_ps));
    std::snprintf(text, sizeof text,
                  "video: %.1f of %.1f s of machine time (%.0f%%), %.*fx real time", done_seconds,
                  pc::ToSeconds(*total_ps), percent, speed_decimals, speed);
  } else {
    std::snprintf(text, sizeof text, "video: %.1f s of machine time, %.*fx real time", done_seconds,
                  speed_decimals, speed);
  }
  return text;
}

void VideoProgress::Update(pc::Picoseconds done_ps) {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_drawn_ < kRedrawInterval) return;
  last_drawn_ = now;
  Draw(done_ps, "");
}

// Draws without asking the interval, so the last figures and the note appear even just after an
// Update.
void VideoProgress::Finish(pc::Picoseconds done_ps, const std::string& note) {
  Draw(done_ps, note);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

void VideoProgress::Draw(pc::Picoseconds done_ps, const std::string& note) {
  const double host_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::string line = Describe(done_ps, total_ps_, host_seconds) + note;
  // Spaces cover what a longer line before left on the terminal.
  const std::size_t width = line.size();
  // If 60 characters were drawn before and 52 now, 8 spaces are added. The width kept for next
  // time is the 52 without the padding.
  if (width < drawn_width_) line.append(drawn_width_ - width, ' ');
  drawn_width_ = width;
  std::fprintf(stream_, "\r%s", line.c_str());
  std::fflush(stream_);
}

}  // namespace record
