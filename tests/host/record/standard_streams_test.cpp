// SPDX-License-Identifier: GPL-2.0-or-later
// Outputs on the files behind standard output and error: the recorder's own messages never mix
// with an output (the closing line moves to standard error, an output on standard error's file is
// refused), a FIFO's reader is waited for, a log whose reader goes ends the run as that SIGPIPE
// would with every output whole, and a closed standard output loses only the closing line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "tests/host/record/test_scratch.h"
#include "tests/host/record/tool_run.h"

namespace record_test {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t WavDataBytes(const std::string& wav) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(wav.at(76 + i));
  return value;
}

// A shell line in `folder`, with the recorder as "$R"; what it printed, its status the shell's.
ToolRun Shell(const fs::path& folder, const std::string& line) {
  return RunTool({"/bin/sh", "-c", "cd \"$0\" || exit 125; R=\"$1\"; " + line, folder.string(),
                  RecorderPath().string()},
                 folder);
}

TEST(StandardStreamsTest, AnOutputOnStandardOutputTakesItAloneAndOneOnStandardErrorIsRefused) {
  TestScratch scratch;
  struct Case {
    std::string name;
    std::string line;
    int status;
    std::string file;       // the file behind standard output
    std::string begins;     // what that file begins with, when it holds an output
    std::string errors_in;  // where standard error went: "" for the test's own
    std::string said;       // in what the recorder said there
  };
  const Case cases[] = {
      {"log on standard output", "\"$R\" --until 1 --log /dev/stdout > out.log", 124, "out.log",
       "0.000000 ", "", "stopped after 70 frames"},
      {"WAV on standard output", "\"$R\" --until 1 --wav /dev/stdout > out.wav", 124, "out.wav",
       "RIFF", "", "stopped after 70 frames"},
      {"WAV on the file standard output is", "\"$R\" --until 1 --wav same.wav > same.wav", 124,
       "same.wav", "RIFF", "", "stopped after 70 frames"},
      {"log on standard error's file", "\"$R\" --until 1 --log /dev/stdout > mixed 2>&1", 3,
       "mixed", "", "mixed",
       "vornask-record: --log /dev/stdout is the file behind standard error, where the "
       "recorder's messages go (send them elsewhere: 2>FILE)"},
      {"log on standard error", "\"$R\" --until 1 --log /dev/stderr 2> errors.txt", 3, "", "",
       "errors.txt", "--log /dev/stderr is the file behind standard error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = scratch / std::to_string(&c - cases);
    fs::create_directories(folder);
    const ToolRun run = Shell(folder, c.line);
    EXPECT_EQ(run.exit_status, c.status) << run.standard_error;
    EXPECT_EQ(run.standard_output, "");
    const std::string said =
        c.errors_in.empty() ? run.standard_error : ReadWhole(folder / c.errors_in);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    if (c.file.empty()) continue;
    const std::string file = ReadWhole(folder / c.file);
    EXPECT_EQ(file.rfind(c.begins, 0), 0u) << file.substr(0, 200);
    EXPECT_EQ(file.find("stopped after"), std::string::npos);
    if (c.begins == "RIFF") {
      EXPECT_EQ(file.size(), 80u + 2 * 49'716);
      EXPECT_EQ(WavDataBytes(file), file.size() - 80);
    }
  }
}

TEST(StandardStreamsTest, ALogWhoseReaderGoesEndsTheRunAsSigpipeWithEveryOutputWhole) {
  TestScratch scratch;
  // The reader takes about two seconds of the log and goes; the recorder's status is kept.
  Shell(scratch.path(),
        "{ \"$R\" --log /dev/stdout --wav w.wav --shot 1,5,end --until 60 2> errors.txt; "
        "echo $? > status; } | head -c 3000 > /dev/null");
  EXPECT_EQ(ReadWhole(scratch / "status"), std::to_string(128 + SIGPIPE) + "\n");
  const std::string said = ReadWhole(scratch / "errors.txt");
  EXPECT_NE(said.find("interrupted after "), std::string::npos) << said;
  EXPECT_NE(said.find("Broken pipe"), std::string::npos) << said;
  const std::string wav = ReadWhole(scratch / "w.wav");
  ASSERT_GT(wav.size(), 80u);
  EXPECT_EQ(WavDataBytes(wav), wav.size() - 80);
  EXPECT_TRUE(fs::exists(scratch / "record" / "shot-1.png"));
  EXPECT_FALSE(fs::exists(scratch / "record" / "shot-5.png"));  // after the run's end
  EXPECT_TRUE(fs::exists(scratch / "record" / "shot-end.png"));
}

TEST(StandardStreamsTest, AFifoLogIsWaitedForWithALineAndThenWrittenWhole) {
  TestScratch scratch;
  const ToolRun run = Shell(scratch.path(),
                            "mkfifo fifo && \"$R\" --until 1 --log fifo 2> said & "
                            "until grep -qs 'waiting for a reader' said; do sleep 0.01; done; "
                            "cat fifo > through-fifo; wait $!");
  EXPECT_EQ(run.exit_status, 124) << ReadWhole(scratch / "said");
  EXPECT_NE(ReadWhole(scratch / "said").find("--log fifo: waiting for a reader of this FIFO"),
            std::string::npos);
  const ToolRun direct = Shell(scratch.path(), "\"$R\" --until 1 --log direct.log");
  EXPECT_EQ(direct.exit_status, 124);
  EXPECT_EQ(ReadWhole(scratch / "through-fifo"), ReadWhole(scratch / "direct.log"));
}

TEST(StandardStreamsTest, AClosedStandardOutputLosesTheClosingLineAndChangesNoStatus) {
  TestScratch scratch;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);  // no reader: the closing line meets EPIPE
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  const std::string wav = (scratch / "w.wav").string();
  std::vector<std::string> arguments = {RecorderPath().string(), "--until", "1", "--wav", wav};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 124);
  EXPECT_EQ(fs::file_size(wav), 80u + 2 * 49'716);
}

}  // namespace
}  // namespace record_test
