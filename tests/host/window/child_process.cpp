// SPDX-License-Identifier: GPL-2.0-or-later
// fork and exec, and waitpid polled against a deadline.
#include "tests/host/window/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace testing_support {
namespace {

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::filesystem::path& directory,
                           const std::vector<std::string>& environment)
    : stdout_path_(directory / "child-stdout.txt"), stderr_path_(directory / "child-stderr.txt") {
  // Holds pointers into `arguments`, not copies; execv needs the closing null to find the end of
  // the list.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // A failed fork leaves -1 here, so the methods below test for a positive pid first: kill with -1
  // would signal every process it may.
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    // putenv keeps the pointer it is given; the child's copy of these strings lasts until execv
    // replaces the process.
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    const int out = open(stdout_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and the unflushed stdio buffers copied from the test process.
    // 127 means the program did not start, 126 that the setup before it failed.
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    // Asked to end first, so that it removes what it made (the window its runtime folder); killed
    // only when it does not.
    kill(pid_, SIGTERM);
    if (WaitFor(std::chrono::seconds(5))) return;
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so this wait without a deadline ends, and it reaps the child.
    waitpid(pid_, nullptr, 0);
  }
}

bool ChildProcess::running() {
  return !WaitFor(std::chrono::milliseconds(0));
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds timeout) {
  // Once the child is reaped its pid may go to another process, so the stored status answers every
  // later call.
  if (status_ || pid_ <= 0) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      // SIGTERM, 15, gives 143, just as an exit with 143 would; ended_by_signal_ tells the two
      // apart.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      ended_by_signal_ = WIFSIGNALED(raw);
      return status_;
    }
    // Tested after waitpid, so a zero timeout still polls once, which running() relies on.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ChildProcess::Signal(int signal_number) const {
  if (pid_ > 0 && !status_) kill(pid_, signal_number);
}

std::string ChildProcess::Stdout() const {
  return ReadFile(stdout_path_);
}
std::string ChildProcess::Stderr() const {
  return ReadFile(stderr_path_);
}

std::string RunCommand(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return output;
  }
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  // pclose waits for the command, so the pipe is read to its end first.
  const int raw = pclose(pipe);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

}  // namespace testing_support
