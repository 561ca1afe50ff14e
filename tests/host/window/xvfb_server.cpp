// SPDX-License-Identifier: GPL-2.0-or-later
// Xvfb tells the display number it took through -displayfd once it accepts clients.
#include "tests/host/window/xvfb_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testing_support {
namespace {

constexpr const char* kXvfbPath = "/usr/bin/Xvfb";
constexpr int kStartTimeoutMs = 20'000;

}  // namespace

bool XvfbServer::Available() {
  return access(kXvfbPath, X_OK) == 0;
}

XvfbServer::XvfbServer(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "no pipe for Xvfb";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd_text = std::to_string(fds[1]);
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    execl(kXvfbPath, kXvfbPath, "-displayfd", fd_text.c_str(), "-screen", "0", screen.c_str(),
          "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached only when execl fails. The child leaves without running the parent's exit handlers,
    // and its end of the pipe closes.
    _exit(127);
  }
  // With this copy open, a child that died would not give an end of file, and the read loop would
  // sit out its timeout.
  close(fds[1]);
  std::string number;
  pollfd watch{fds[0], POLLIN, 0};
  // The timeout holds for each wait, not for the sum. "99" and a newline give the display ":99".
  while (poll(&watch, 1, kStartTimeoutMs) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    error_ = "Xvfb did not start";
    return;
  }
  display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  // After a failed fork or pipe pid_ is -1, which kill would take as every process it may signal.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace testing_support
