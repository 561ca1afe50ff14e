// SPDX-License-Identifier: GPL-2.0-or-later
// A program started by a test: in a directory of its own, with its output in files, waited for
// with a deadline so that a hung program fails the test instead of hanging it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class ChildProcess {
 public:
  // Starts `arguments` (the first one the program's path) in `directory`, with `environment`
  // ("NAME=value") added to this process's; stdout and stderr go to files in `directory`.
  ChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
               const std::vector<std::string>& environment = {});
  ~ChildProcess();  // ends the program if it still runs: SIGTERM, then SIGKILL
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // The exit status once the program has ended within `timeout`, else nothing. A program ended
  // by a signal gives 128 + the signal's number.
  std::optional<int> WaitFor(std::chrono::milliseconds timeout);
  void Signal(int signal_number) const;
  // True once the program has been waited for and was ended by a signal rather than exiting.
  bool ended_by_signal() const { return ended_by_signal_; }

  std::string Stdout() const;
  std::string Stderr() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  bool ended_by_signal_ = false;
  std::filesystem::path stdout_path_;
  std::filesystem::path stderr_path_;
};

// Runs a command through the shell and returns what it printed on stdout; sets `status`.
std::string RunCommand(const std::string& command, int* status);

}  // namespace testing_support
