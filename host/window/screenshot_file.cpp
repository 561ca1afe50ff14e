// SPDX-License-Identifier: GPL-2.0-or-later
// The name is claimed with an exclusive create before anything is written, so that two
// screenshots (or another program's file) can never share it.
#include "host/window/screenshot_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/common/indexed_screenshot.h"

namespace window {
namespace {

constexpr int kLastNumber = 999'999;

std::string NameFor(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "vornask-%04d.png", number);
  return name;
}

}  // namespace

std::optional<std::string> ScreenshotFiles::Save(const pc::Frame& frame, std::string* error) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < static_cast<std::size_t>(frame.width) * frame.height) {
    *error = "no picture to take a screenshot of";
    return std::nullopt;
  }
  for (int number = last_number_ + 1; number <= kLastNumber; ++number) {
    const std::string name = NameFor(number);
    const std::filesystem::path path = directory_ / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      *error = "cannot create " + path.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    ::close(fd);
    // The file is ours now; the writer fills it.
    if (!host::WriteIndexedScreenshot(frame, path.string(), error)) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      return std::nullopt;
    }
    last_number_ = number;
    return name;
  }
  *error = "no free screenshot name left in " + directory_.string();
  return std::nullopt;
}

}  // namespace window
