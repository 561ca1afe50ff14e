// SPDX-License-Identifier: GPL-2.0-or-later
// Every signal that ends a process and can be caught, at each moment of a run with a video and a
// WAV (while it runs, while it waits for a FIFO's reader before the first frame, during the
// video's mux): the run stops at once, every file is whole and as long as the machine time run,
// nothing else is left, and the exit status is 128 + the signal's number.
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

// Starts the recorder as a child process, waits until its growing WAV shows that the run is well
// under way, sends the signal, and then checks what the child left behind. The machine time in the
// closing line on standard output is the measure against which the lengths of both files are held.
// Each signal gets its own output and temporary folders, so leftovers of one round cannot be taken
// for the other's. POSIX leaves this declaration to the program.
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
  // Whatever this process ignores or blocks (a nohup's SIGHUP), the recorder starts as a shell
  // would start it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int started =
      posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), variables.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return started == 0 ? pid : -1;
}

struct EndingSignal {
  int number;
  const char* name;  // as kill(1) names it
};

void PrintTo(const EndingSignal& signal, std::ostream* out) {
  *out << "SIG" << signal.name;
}

class SignalTest : public ::testing::TestWithParam<EndingSignal> {
 protected:
  void SetUp() override {
    if (!HaveFfmpeg(scratch_.path())) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    fs::create_directories(out_);
    fs::create_directories(tmp_);
  }

  // Waits for the recorder to end, as it must after the signal; its exit status, or -1.
  static int ExitStatusOf(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::set<std::string> OutNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_)) names.insert(entry.path().filename());
    return names;
  }

  TestScratch scratch_;
  fs::path out_ = scratch_ / "out";
  fs::path tmp_ = scratch_ / "tmp";
  fs::path output_ = scratch_ / "output.txt";
  fs::path errors_ = scratch_ / "errors.txt";
};

TEST_P(SignalTest, WhileTheRunGoesItLeavesWholeShorterOutputsAndNothingElse) {
  const EndingSignal signal = GetParam();
  const std::string wav = (out_ / "run.wav").string();
  const pid_t pid = StartRecorder(
      {RecorderPath().string(), "--keys", "10:space,45:space", "--video",
       (out_ / "run.mp4").string(), "--wav", wav, "--shot", "1,end", "--out", out_.string()},
      tmp_, output_, errors_);
  ASSERT_NE(pid, -1);
  // Some seconds of machine time into the run (the WAV grows as it goes), then the signal.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::error_code ignored;
  auto size = [&] {
    const auto bytes = fs::file_size(wav, ignored);
    return ignored ? 0 : bytes;
  };
  while (size() < 3 * 2 * 49'716 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(pid, signal.number);
  EXPECT_EQ(ExitStatusOf(pid), 128 + signal.number) << ReadWhole(errors_);

  const std::string closing = ReadWhole(output_);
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
  const VideoProbe probe(out_ / "run.mp4", scratch_.path());
  EXPECT_NEAR(probe.Duration(), machine_seconds, 0.05);
  EXPECT_NEAR(probe.Duration("a"), machine_seconds, 0.05);

  // The screen at the end is taken; nothing of the video's making is left.
  EXPECT_EQ(OutNames(),
            (std::set<std::string>{"run.mp4", "run.wav", "shot-1.png", "shot-end.png"}));
  EXPECT_TRUE(fs::is_empty(tmp_));
}

// A stand-in ffmpeg that sends the recorder (its parent) the signal as the mux begins, then is
// the real one.
std::map<std::string, std::string> FfmpegSignallingAtTheMux(const fs::path& folder,
                                                            const std::string& signal) {
  const ToolRun which = RunTool({"sh", "-c", "command -v ffmpeg"}, folder);
  const std::string real = which.standard_output.substr(0, which.standard_output.find('\n'));
  const fs::path bin = folder / "bin";
  fs::create_directories(bin);
  const std::string signal_at = "*pipe:0*) ;; *) kill -" + signal + " $PPID;;";
  std::ofstream(bin / "ffmpeg") << "#!/bin/sh\ncase \"$*\" in " << signal_at << " esac\nexec "
                                << real << " \"$@\"\n";
  fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
  return {{"PATH", bin.string() + ":/usr/bin:/bin"}};
}

TEST_P(SignalTest, DuringTheMuxItEndsWithItsStatusAndTheWholeVideo) {
  const EndingSignal signal = GetParam();
  auto environment = FfmpegSignallingAtTheMux(scratch_.path(), signal.name);
  environment["TMPDIR"] = tmp_.string();
  const ToolRun run =
      RunTool({RecorderPath().string(), "--video", (out_ / "run.mkv").string(), "--until", "1.5"},
              scratch_.path(), environment);
  EXPECT_EQ(run.exit_status, 128 + signal.number) << run.standard_error;
  EXPECT_EQ(run.standard_output.rfind("interrupted after ", 0), 0u) << run.standard_output;
  // The signal came once the run was over: the video is all of it.
  const VideoProbe probe(out_ / "run.mkv", scratch_.path());
  EXPECT_NEAR(probe.Duration(), 1.5, 0.05);
  EXPECT_EQ(OutNames(), std::set<std::string>{"run.mkv"});
  EXPECT_TRUE(fs::is_empty(tmp_));
}

// The log is a FIFO that nobody reads: the recorder says that it waits, and the signal ends the
// wait before any machine time; the run then stops at its first step.
TEST_P(SignalTest, WhileWaitingForAFifosReaderItEndsTheWaitAndLeavesNoVideo) {
  const EndingSignal signal = GetParam();
  const fs::path fifo = scratch_ / "log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t pid =
      StartRecorder({RecorderPath().string(), "--video", (out_ / "run.mp4").string(), "--wav",
                     (out_ / "run.wav").string(), "--log", fifo.string(), "--until", "30"},
                    tmp_, output_, errors_);
  ASSERT_NE(pid, -1);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadWhole(errors_).find("waiting for a reader") == std::string::npos &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(pid, signal.number);
  EXPECT_EQ(ExitStatusOf(pid), 128 + signal.number);
  EXPECT_EQ(ReadWhole(output_).rfind("interrupted after 0 frames", 0), 0u) << ReadWhole(output_);
  const std::string said = ReadWhole(errors_);
  EXPECT_NE(said.find("--log " + fifo.string() + ": waiting for a reader of this FIFO"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("no video: the run stopped before its first frame was made"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("ffmpeg"), std::string::npos) << said;
  // The WAV is whole: its header and no sound.
  EXPECT_EQ(fs::file_size(out_ / "run.wav"), 80u);
  EXPECT_EQ(OutNames(), std::set<std::string>{"run.wav"});
  EXPECT_TRUE(fs::is_empty(tmp_));
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, SignalTest,
                         ::testing::Values(EndingSignal{SIGHUP, "HUP"}, EndingSignal{SIGINT, "INT"},
                                           EndingSignal{SIGQUIT, "QUIT"},
                                           EndingSignal{SIGPIPE, "PIPE"},
                                           EndingSignal{SIGTERM, "TERM"},
                                           EndingSignal{SIGXFSZ, "XFSZ"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace record_test
