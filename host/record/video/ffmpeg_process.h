// SPDX-License-Identifier: GPL-2.0-or-later
// A child ffmpeg started from an argument vector (never through a shell), optionally fed
// through a pipe on its standard input, with its messages kept in memory (a scratch folder on a
// full disk could not keep them).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace record {

struct FfmpegLaunch {
  std::string program = "ffmpeg";      // looked up on PATH
  std::vector<std::string> arguments;  // after the program's name
  bool feed_standard_input = false;    // otherwise its input is /dev/null
};

class FfmpegProcess {
 public:
  FfmpegProcess() = default;
  // A child still running is killed and waited for: its output is unwanted by then.
  ~FfmpegProcess();
  FfmpegProcess(const FfmpegProcess&) = delete;
  FfmpegProcess& operator=(const FfmpegProcess&) = delete;

  bool Start(const FfmpegLaunch& launch, std::string* error);
  // Writes all of `bytes` to its input; false once it has stopped reading (exited or failed).
  bool Write(std::span<const std::uint8_t> bytes);
  // Ends its input and waits for it; false, with its reason in `error` (the last line of its
  // messages that gives a system error, or else its last line), unless it exited with status 0.
  bool Finish(std::string* error);

 private:
  void CloseInput();
  // Waits for the reader of its messages, which ends with the child's standard error.
  void JoinMessages();

  std::string program_;
  pid_t pid_ = -1;
  int input_fd_ = -1;
  // The end of what it wrote on standard error, read on a thread of its own so that the child
  // never waits on a full pipe.
  std::thread message_reader_;
  std::string messages_;
};

// Runs a program to its end with the given arguments; false with a message unless it exits
// with status 0.
bool RunFfmpeg(const FfmpegLaunch& launch, std::string* error);

}  // namespace record
