// SPDX-License-Identifier: GPL-2.0-or-later
// A child ffmpeg started from an argument vector (never through a shell), optionally fed
// through a pipe on its standard input, with its messages kept in a log file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace record {

struct FfmpegLaunch {
  std::string program = "ffmpeg";      // looked up on PATH
  std::vector<std::string> arguments;  // after the program's name
  bool feed_standard_input = false;    // otherwise its input is /dev/null
  std::filesystem::path log_path;      // where its standard error goes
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
  // Ends its input and waits for it; false, with its last message in `error`, unless it
  // exited with status 0.
  bool Finish(std::string* error);

 private:
  void CloseInput();

  std::string program_;
  std::filesystem::path log_path_;
  pid_t pid_ = -1;
  int input_fd_ = -1;
};

// Runs a program to its end with the given arguments; false with a message unless it exits
// with status 0.
bool RunFfmpeg(const FfmpegLaunch& launch, std::string* error);

}  // namespace record
