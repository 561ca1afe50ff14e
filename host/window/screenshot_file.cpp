// SPDX-License-Identifier: GPL-2.0-or-later
// The name is claimed with an exclusive create before anything is written, so that two
// screenshots (or another program's file) can never share it.
#include "host/window/screenshot_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "host/common/indexed_screenshot.h"
#include "host/common/shown_screenshot.h"

namespace window {
namespace {

// Enough for every press at one paused moment.
constexpr int kLastCopy = 9'999;

// The first copy has no number, so the names run vornask-12.5-indexed.png,
// vornask-12.5-indexed-2.png and so on.
std::string NameFor(const std::string& stem, int copy) {
  return copy == 1 ? stem + ".png" : stem + "-" + std::to_string(copy) + ".png";
}

}  // namespace

// Works in whole milliseconds, so nothing is rounded up: 12,345.9 ms gives "12.345".
std::string SecondsLabel(pc::Picoseconds time_ps) {
  const std::int64_t milliseconds = time_ps / pc::kPicosecondsPerMillisecond;
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64 ".%03d", milliseconds / 1000,
                static_cast<int>(milliseconds % 1000));
  // The point stops this loop, so zeros of the whole seconds survive: "10.000" becomes "10." and
  // then "10", while "12.500" becomes "12.5".
  std::string label = text;
  while (label.back() == '0') label.pop_back();
  if (label.back() == '.') label.pop_back();
  return label;
}

// Cuts to the millisecond and adds one, so a frame ending at 16.7 ms is named 17 ms, and one
// ending at exactly 17 ms is named 18 ms.
pc::Picoseconds FrameMoment(const pc::Frame& frame) {
  return (frame.time_ps / pc::kPicosecondsPerMillisecond + 1) * pc::kPicosecondsPerMillisecond;
}

std::optional<std::string> ScreenshotFiles::Save(const pc::Frame& frame, ScreenshotKind kind,
                                                 std::string* error) {
  // Checked before any name is claimed, so a frame without pixels leaves no file behind. The cast
  // makes the product a size_t one, which large dimensions cannot overflow as an int.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < static_cast<std::size_t>(frame.width) * frame.height) {
    *error = "no picture to take a screenshot of";
    return std::nullopt;
  }
  const std::string size = std::to_string(host::kShownScreenshotWidth) + "x" +
                           std::to_string(host::kShownScreenshotHeight);
  const std::string stem = "vornask-" + SecondsLabel(FrameMoment(frame)) + "-" +
                           (kind == ScreenshotKind::kShown ? size : "indexed");
  for (int copy = 1; copy <= kLastCopy; ++copy) {
    const std::string name = NameFor(stem, copy);
    const std::filesystem::path path = directory_ / name;
    // O_EXCL makes the test for the name and its creation one step. Looking first and creating
    // afterwards would let another process take the name in between.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      // Only a taken name is worth another try; a missing or read-only folder would fail the same
      // way for each copy.
      if (errno == EEXIST) continue;
      *error = "cannot create " + path.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    ::close(fd);
    // The file is ours now; the writer fills it.
    const bool written = kind == ScreenshotKind::kShown
                             ? host::WriteShownScreenshot(frame, path.string(), error)
                             : host::WriteIndexedScreenshot(frame, path.string(), error);
    // Without the removal, the claimed name would stay behind as an empty or half-written file.
    if (!written) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      return std::nullopt;
    }
    return name;
  }
  *error = "no free screenshot name left for " + stem + ".png in " + directory_.string();
  return std::nullopt;
}

}  // namespace window
