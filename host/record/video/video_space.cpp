// SPDX-License-Identifier: GPL-2.0-or-later
// The bounds' figures, measured on the program's whole run (intro, NFO, greetings), and statvfs.
#include "host/record/video/video_space.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace record {
namespace {

namespace fs = std::filesystem;

// Picture bytes a second for each pixel of the picture's side (the square root of its area), at
// the machine's own frame rate. Measured peaks: H.264 4,700 (960 x 720 and 1920 x 1440 alike),
// lossless H.264 21,400, VP9 2,800.
constexpr double kH264PerSide = 6'000;
constexpr double kLosslessPerSide = 28'000;
constexpr double kVp9PerSide = 3'700;
// The machine's fastest frame rate; a constant rate above it repeats frames, which cost less
// than new ones (240 a second measured 1.6 times the bytes).
constexpr double kMachineFramesPerSecond = 70.1;
// Sound bytes a second: AAC at 192 kb/s and Opus at 128 kb/s with their containers' share;
// FLAC at most the raw 16-bit samples at 48 kHz.
constexpr double kAacBytesPerSecond = 26'000;
constexpr double kFlacBytesPerSecond = 96'000;
constexpr double kOpusBytesPerSecond = 18'000;
constexpr double kHeaderBytes = 1 << 20;

// What must stay free beyond the video so far: what the encoders hold and write before they
// have ended, and what the next look may find written.
constexpr std::uint64_t kReserveBytes = 8u << 20;

std::uint64_t UsedBytes(const fs::path& folder) {
  std::uint64_t used = 0;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    const auto size = entry.file_size(ignored);
    if (!ignored) used += size;
  }
  return used;
}

}  // namespace

std::uint64_t VideoBytesBound(VideoContainer container, const PictureCoding& coding, int width,
                              int height, double seconds) {
  double per_side = kH264PerSide;
  if (coding.lossless) {
    per_side = kLosslessPerSide;
  } else if (container == VideoContainer::kWebm) {
    per_side = kVp9PerSide;
  }
  const double rate_factor =
      std::max(1.0, std::sqrt(coding.frames_per_second / kMachineFramesPerSecond));
  double sound = kAacBytesPerSecond;
  if (container == VideoContainer::kMatroska) sound = kFlacBytesPerSecond;
  if (container == VideoContainer::kWebm) sound = kOpusBytesPerSecond;
  const double side = std::sqrt(static_cast<double>(width) * height);
  const double bytes = seconds * (per_side * side * rate_factor + sound) + kHeaderBytes;
  return bytes >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
}

std::optional<std::uint64_t> FreeBytes(const fs::path& path) {
  struct statvfs space {};
  if (statvfs(path.c_str(), &space) != 0) return std::nullopt;
  const auto blocks = geteuid() == 0 ? space.f_bfree : space.f_bavail;
  return static_cast<std::uint64_t>(blocks) * space.f_frsize;
}

std::string Megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

VideoSpaceWatch::VideoSpaceWatch(fs::path scratch, fs::path final_folder)
    : scratch_(std::move(scratch)), final_folder_(std::move(final_folder)) {}

std::optional<std::string> VideoSpaceWatch::Check() {
  const std::uint64_t used = UsedBytes(scratch_);
  // What was written since the last look may come again before the next.
  const std::uint64_t reserve = kReserveBytes + 2 * (used > last_used_ ? used - last_used_ : 0);
  last_used_ = used;
  const auto scratch_free = FreeBytes(scratch_);
  if (scratch_free && *scratch_free < reserve) {
    return "the video's scratch folder " + scratch_.parent_path().string() + " (TMPDIR) has " +
           Megabytes(*scratch_free) + " left";
  }
  // The mux copies the scratch files into the final file, which needs their size again.
  const auto final_free = FreeBytes(final_folder_);
  if (final_free && *final_free < used + reserve) {
    return "the video's folder " + final_folder_.string() + " has " + Megabytes(*final_free) +
           " left, and the video so far needs " + Megabytes(used) + " more there";
  }
  return std::nullopt;
}

}  // namespace record
