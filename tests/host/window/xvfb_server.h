// SPDX-License-Identifier: GPL-2.0-or-later
// A virtual X server for a test: Xvfb on a display number it picks itself, ended with the test.
#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

class XvfbServer {
 public:
  // True when the Xvfb program is installed.
  static bool Available();

  // Starts a 24-bit screen of width x height; `ok()` tells whether it came up.
  XvfbServer(int width, int height);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"
  const std::string& error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

}  // namespace testing_support
