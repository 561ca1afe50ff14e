// SPDX-License-Identifier: GPL-2.0-or-later
// Silences the process's standard error for a scope: the libraries SDL loads while it looks for
// a display or a sound device print their own complaints there, and a failure is meant to read
// as one line of ours.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace window {

class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace window
