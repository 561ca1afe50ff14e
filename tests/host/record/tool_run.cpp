// SPDX-License-Identifier: GPL-2.0-or-later
// posix_spawnp with its output into files of the test's scratch folder.
#include "tests/host/record/tool_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

// Starts a program, waits for it to end, and only then reads back the files that took its standard
// output and standard error. With files instead of pipes, the child cannot block on a full pipe
// while the parent sits in waitpid. The size-limited run and the check for ffmpeg both go through
// RunTool.
extern char** environ;

namespace record_test {
namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// An inherited entry is dropped when its name, the text before the first '=', is in `changes`; the
// changes are appended afterwards. A replaced PATH therefore appears once, with its new value.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (!changes.contains(text.substr(0, text.find('=')))) merged.push_back(text);
  }
  for (const auto& [name, value] : changes) merged.push_back(name + "=" + value);
  return merged;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                const std::map<std::string, std::string>& environment) {
  // Numbers the output files, so that runs sharing a scratch folder keep theirs apart: tool-1.out,
  // then tool-2.out.
  static int run_count = 0;
  const std::string stem = "tool-" + std::to_string(++run_count);
  const std::filesystem::path out_path = scratch / (stem + ".out");
  const std::filesystem::path error_path = scratch / (stem + ".err");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  // The pointer arrays only borrow their characters, so `merged` and `argv` must both outlive the
  // spawn call.
  const std::vector<std::string> merged = MergedEnvironment(environment);
  std::vector<char*> variables;
  for (const std::string& variable : merged)
    variables.push_back(const_cast<char*>(variable.c_str()));
  variables.push_back(nullptr);

  ToolRun run;
  pid_t pid = -1;
  // The error number is the return value here; errno is not used for it.
  const int error =
      posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), variables.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    run.standard_error = std::string("cannot start: ") + std::strerror(error);
    return run;
  }
  int status = 0;
  // A signal to the test can interrupt the wait, which is then simply repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit status, so the -1 from ToolRun stays.
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  run.standard_output = ReadWhole(out_path);
  run.standard_error = ReadWhole(error_path);
  return run;
}

ToolRun RunToolWithFileSizeLimit(const std::vector<std::string>& argv,
                                 const std::filesystem::path& scratch,
                                 std::uint64_t file_size_limit,
                                 const std::map<std::string, std::string>& environment) {
  // A shell between sets the limit and the ignored signal, which the program then inherits.
  std::vector<std::string> wrapped = {"/bin/sh", "-c",
                                      "trap '' XFSZ; ulimit -f " +
                                          std::to_string((file_size_limit + 511) / 512) +
                                          " || exit 125; exec \"$@\"",
                                      "sh"};
  // The final "sh" becomes the shell's $0, so "$@" is exactly `argv`. ulimit counts blocks of 512
  // bytes, rounded up here: 1000 bytes give (1000 + 511) / 512 = 2 blocks.
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return RunTool(wrapped, scratch, environment);
}

std::filesystem::path RecorderPath() {
  return std::filesystem::path(VORNASK_BINARY_DIR) / "host/record/vornask-record";
}

bool NamespacesRefused(const ToolRun& run) {
  // Status 1 alone could come from the wrapped program, so it counts only with unshare's own
  // prefix on the message.
  return run.exit_status == 125 || run.exit_status == -1 ||
         (run.exit_status == 1 && run.standard_error.starts_with("unshare: "));
}

bool HaveFfmpeg(const std::filesystem::path& scratch) {
  return RunTool({"ffmpeg", "-version"}, scratch).exit_status == 0 &&
         RunTool({"ffprobe", "-version"}, scratch).exit_status == 0;
}

}  // namespace record_test
