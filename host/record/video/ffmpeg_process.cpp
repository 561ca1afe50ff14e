// SPDX-License-Identifier: GPL-2.0-or-later
// Starting, feeding and waiting for a child ffmpeg through posix_spawnp.
#include "host/record/video/ffmpeg_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>

extern char** environ;

namespace record {
namespace {

// A frame is megabytes; a larger pipe lets the child take one in fewer turns.
constexpr int kPipeBytes = 1 << 20;
constexpr std::size_t kLongestMessage = 300;
// Of the child's messages, the end is kept: enough for its last lines.
constexpr std::size_t kKeptMessageBytes = 16 * 1024;

// Whether a line gives a system error's text ("No space left on device"), as ffmpeg does on the
// line that says why, before the lines that say what then failed.
bool GivesASystemReason(const std::string& line) {
  for (int number = 1; number < 134; ++number) {
    const char* text = std::strerror(number);
    if (text != nullptr && std::strncmp(text, "Unknown error", 13) != 0 &&
        line.find(text) != std::string::npos)
      return true;
  }
  return false;
}

// The last line that gives a system reason, or else the last line.
std::string ReasonLineOf(const std::string& messages) {
  std::istringstream text(messages);
  std::string line;
  std::string last;
  std::string reason;
  while (std::getline(text, line)) {
    const auto end = line.find_last_not_of(" \r\t");
    if (end == std::string::npos) continue;
    last = line.substr(0, end + 1);
    if (GivesASystemReason(last)) reason = last;
  }
  std::string chosen = reason.empty() ? last : reason;
  if (chosen.size() > kLongestMessage) chosen = chosen.substr(0, kLongestMessage) + "...";
  return chosen;
}

std::string DescribeEnd(const std::string& program, int status, const std::string& messages) {
  std::string text = program + " failed";
  if (WIFEXITED(status)) {
    text += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  } else if (WIFSIGNALED(status)) {
    text += " (ended by signal " + std::to_string(WTERMSIG(status)) + ")";
  }
  const std::string message = ReasonLineOf(messages);
  if (!message.empty()) text += ": " + message;
  return text;
}

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

}  // namespace

// Reads `fd` to its end into `kept`, keeping only its last bytes.
void ReadMessages(int fd, std::string* kept) {
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    kept->append(buffer, static_cast<std::size_t>(count));
    if (kept->size() > 2 * kKeptMessageBytes) kept->erase(0, kept->size() - kKeptMessageBytes);
  }
  close(fd);
}

FfmpegProcess::~FfmpegProcess() {
  CloseInput();
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  JoinMessages();
}

void FfmpegProcess::JoinMessages() {
  if (message_reader_.joinable()) message_reader_.join();
}

void FfmpegProcess::CloseInput() {
  if (input_fd_ >= 0) close(input_fd_);
  input_fd_ = -1;
}

bool FfmpegProcess::Start(const FfmpegLaunch& launch, std::string* error) {
  program_ = launch.program;
  // A child that stops reading must show as a failed write here, not end this process; the
  // child itself gets the default back. A handler already there (stop_signals) lets it be.
  struct sigaction pipe_action = {};
  if (sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL)
    std::signal(SIGPIPE, SIG_IGN);

  int message_fds[2] = {-1, -1};
  if (pipe2(message_fds, O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  const int log_fd = message_fds[1];
  int pipe_fds[2] = {-1, -1};
  if (launch.feed_standard_input) {
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
      *error = std::string("cannot make a pipe: ") + std::strerror(errno);
      close(message_fds[0]);
      close(log_fd);
      return false;
    }
    fcntl(pipe_fds[1], F_SETPIPE_SZ, kPipeBytes);  // best effort: the default size also works
  }

  SpawnSetup setup;
  if (launch.feed_standard_input) {
    posix_spawn_file_actions_adddup2(&setup.actions, pipe_fds[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, log_fd, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  // A group of its own: a Ctrl+C at the terminal is the recorder's to handle, which then ends
  // the child's input so that it finishes a whole file.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(launch.program.c_str()));
  for (const std::string& argument : launch.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const int spawn_error = posix_spawnp(&pid_, launch.program.c_str(), &setup.actions,
                                       &setup.attributes, argv.data(), environ);
  close(log_fd);
  if (launch.feed_standard_input) close(pipe_fds[0]);
  if (spawn_error != 0) {
    close(message_fds[0]);
    pid_ = -1;
    if (launch.feed_standard_input) close(pipe_fds[1]);
    if (spawn_error == ENOENT) {
      *error = launch.program + " was not found on PATH (install the Debian package ffmpeg)";
    } else {
      *error = "cannot start " + launch.program + ": " + std::strerror(spawn_error);
    }
    return false;
  }
  input_fd_ = launch.feed_standard_input ? pipe_fds[1] : -1;
  messages_.clear();
  message_reader_ = std::thread(ReadMessages, message_fds[0], &messages_);
  return true;
}

bool FfmpegProcess::Write(std::span<const std::uint8_t> bytes) {
  if (input_fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t written = write(input_fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      CloseInput();
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool FfmpegProcess::Finish(std::string* error) {
  CloseInput();
  if (pid_ <= 0) {
    *error = program_ + " was not started";
    return false;
  }
  int status = 0;
  pid_t waited = 0;
  while ((waited = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  JoinMessages();  // its standard error has closed with it (or with its children)
  if (waited < 0) {
    *error = "cannot wait for " + program_ + ": " + std::strerror(errno);
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *error = DescribeEnd(program_, status, messages_);
  return false;
}

bool RunFfmpeg(const FfmpegLaunch& launch, std::string* error) {
  FfmpegProcess process;
  return process.Start(launch, error) && process.Finish(error);
}

}  // namespace record
