// The name is claimed with an exclusive create before anything is written, so that two
// screenshots (or another program's file) can never share it.
#include "host/window/screenshot_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/common/png_file.h"

namespace window {
namespace {

constexpr int kLastNumber = 999'999;

std::string NameFor(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "vornask-%04d.png", number);
  return name;
}

}  // namespace

std::optional<std::string> ScreenshotFiles::Save(int width, int height,
                                                 std::span<const std::uint32_t> pixels,
                                                 std::string* error) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height) {
    *error = "no picture to take a screenshot of";
    return std::nullopt;
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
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
    if (!image::WriteRgbPng(path.string(), width, height, rgb, error)) {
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
