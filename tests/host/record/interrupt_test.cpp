// SPDX-License-Identifier: GPL-2.0-or-later
// SIGINT and SIGTERM during a run with a video and a WAV: the run stops at once, both files are
// whole and as long as the machine time run, nothing else is left, and the exit status tells the
// signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "tests/host/record/test_scratch.h"
#include "tests/host/record/tool_run.h"
#include "tests/host/record/video_probe.h"

extern char** environ;

namespace record_test {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Starts the recorder with ARGUMENTS, TMPDIR set to TMP, its standard output and error into
// files; the process id, or -1 when it could not be started.
pid_t StartRecorder(std::vector<std::string> arguments, const fs::path& tmp, const fs::path& output,
                    const fs::path& errors) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string tmpdir = "TMPDIR=" + tmp.string();
  std::vector<char*> variables;
  for (char** entry = environ; *entry; ++entry) {
    if (std::string(*entry).rfind("TMPDIR=", 0) != 0) variables.push_back(*entry);
  }
  variables.push_back(const_cast<char*>(tmpdir.c_str()));
  variables.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), variables.data());
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

TEST(InterruptTest, ASignalLeavesAWholeShorterVideoAndWavAndNothingElse) {
  TestScratch scratch;
  if (!HaveFfmpeg(scratch.path())) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    const fs::path out = scratch / ("out-" + std::to_string(signal));
    const fs::path tmp = scratch / ("tmp-" + std::to_string(signal));
    fs::create_directories(out);
    fs::create_directories(tmp);
    const std::string video = (out / "run.mp4").string();
    const std::string wav = (out / "run.wav").string();
    const fs::path output = scratch / "output.txt";
    const pid_t pid = StartRecorder({RecorderPath().string(), "--video", video, "--wav", wav}, tmp,
                                    output, scratch / "errors.txt");
    ASSERT_NE(pid, -1);
    // Some seconds of machine time into the run (the WAV grows as it goes), then the signal.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ignored;
    auto size = [&] {
      const auto bytes = fs::file_size(wav, ignored);
      return ignored ? 0 : bytes;
    };
    while (size() < 3 * 2 * 49'716 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);

    const std::string closing = ReadWhole(output);
    EXPECT_EQ(closing.rfind("interrupted after ", 0), 0u) << closing;
    const std::size_t seconds_at = closing.find(" s machine time");
    ASSERT_NE(seconds_at, std::string::npos) << closing;
    const double machine_seconds = std::stod(closing.substr(closing.rfind(' ', seconds_at - 1)));
    EXPECT_GT(machine_seconds, 2.5);
    EXPECT_LT(machine_seconds, 590);

    // The WAV's header counts what it holds; the video plays to the same moment.
    const std::string sound = ReadWhole(wav);
    ASSERT_GT(sound.size(), 80u);
    const std::uint32_t data_bytes =
        static_cast<std::uint8_t>(sound[76]) | static_cast<std::uint8_t>(sound[77]) << 8 |
        static_cast<std::uint8_t>(sound[78]) << 16 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(sound[79])) << 24;
    EXPECT_EQ(data_bytes, sound.size() - 80);
    EXPECT_NEAR(data_bytes / 2 / 49'716.0, machine_seconds, 0.001);
    const VideoProbe probe(out / "run.mp4", scratch.path());
    EXPECT_NEAR(probe.Duration(), machine_seconds, 0.05);
    EXPECT_NEAR(probe.Duration("a"), machine_seconds, 0.05);

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"run.mp4", "run.wav"}));
    EXPECT_TRUE(fs::is_empty(tmp));
  }
}

// A stand-in ffmpeg that sends the recorder (its parent) SIGTERM as the mux begins, then is the
// real one.
std::map<std::string, std::string> FfmpegSignallingAtTheMux(const fs::path& folder) {
  const ToolRun which = RunTool({"sh", "-c", "command -v ffmpeg"}, folder);
  const std::string real = which.standard_output.substr(0, which.standard_output.find('\n'));
  const fs::path bin = folder / "bin";
  fs::create_directories(bin);
  const std::string signal_at = "*pipe:0*) ;; *) kill -TERM $PPID;;";
  std::ofstream(bin / "ffmpeg") << "#!/bin/sh\ncase \"$*\" in " << signal_at << " esac\nexec "
                                << real << " \"$@\"\n";
  fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
  return {{"PATH", bin.string() + ":/usr/bin:/bin"}};
}

TEST(InterruptTest, ASignalDuringTheMuxEndsWith143AndTheWholeVideo) {
  TestScratch scratch;
  if (!HaveFfmpeg(scratch.path())) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  fs::create_directories(scratch / "tmp");
  auto environment = FfmpegSignallingAtTheMux(scratch.path());
  environment["TMPDIR"] = (scratch / "tmp").string();
  const ToolRun run = RunTool(
      {RecorderPath().string(), "--video", (scratch / "run.mkv").string(), "--until", "1.5"},
      scratch.path(), environment);
  EXPECT_EQ(run.exit_status, 143) << run.standard_error;
  EXPECT_EQ(run.standard_output.rfind("interrupted after ", 0), 0u) << run.standard_output;
  // The signal came once the run was over: the video is all of it.
  const VideoProbe probe(scratch / "run.mkv", scratch.path());
  EXPECT_NEAR(probe.Duration(), 1.5, 0.05);
  EXPECT_TRUE(fs::is_empty(scratch / "tmp"));
}

// The log is a FIFO, whose opening waits for its reader: the signal comes while the outputs are
// being opened, before any machine time, and the run then goes on to stop at its first step.
TEST(InterruptTest, ASignalBeforeTheFirstFrameSaysSoAndLeavesNoVideo) {
  TestScratch scratch;
  if (!HaveFfmpeg(scratch.path())) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  const fs::path out = scratch / "out";
  const fs::path tmp = scratch / "tmp";
  fs::create_directories(out);
  fs::create_directories(tmp);
  const fs::path fifo = scratch / "log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path output = scratch / "output.txt";
  const fs::path errors = scratch / "errors.txt";
  const pid_t pid =
      StartRecorder({RecorderPath().string(), "--video", (out / "run.mp4").string(), "--wav",
                     (out / "run.wav").string(), "--log", fifo.string(), "--until", "30"},
                    tmp, output, errors);
  ASSERT_NE(pid, -1);
  // The video's scratch folder is made before the log is opened.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (fs::is_empty(tmp) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(pid, SIGTERM);
  const std::string log = ReadWhole(fifo);  // lets it go on, to the end of its log
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_EQ(ReadWhole(output).rfind("interrupted after 0 frames", 0), 0u) << ReadWhole(output);
  const std::string said = ReadWhole(errors);
  EXPECT_NE(said.find("no video: the run stopped before its first frame was made"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("ffmpeg"), std::string::npos) << said;
  // The WAV is whole: its header and no sound.
  EXPECT_EQ(fs::file_size(out / "run.wav"), 80u);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.insert(entry.path().filename());
  EXPECT_EQ(names, std::set<std::string>{"run.wav"});
  EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
}  // namespace record_test
