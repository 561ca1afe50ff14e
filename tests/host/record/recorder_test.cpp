// SPDX-License-Identifier: GPL-2.0-or-later
// vornask-record as a user runs it: exit statuses, the files it writes, and that two runs with
// the same arguments write the same bytes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Starts the recorder as a child process and judges it by its exit status, its captured messages
// and its files. The fixture gives each test a new temporary directory, which serves both as the
// program's folder and as the place for output. Record runs one command line to its end there, and
// Contents reads back what it left. The messages of a run must be read before the next Record
// call, which empties their file.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The random 64-bit number keeps test processes that run at the same time out of each other's
// directories; the generator is seeded once per process.
fs::path FreshDirectory() {
  static std::mt19937_64 random(std::random_device{}());
  auto path = fs::temp_directory_path() / ("vornask-record-" + std::to_string(random()));
  fs::create_directories(path);
  return path;
}

// Runs the recorder with `arguments` in `directory`; returns its exit status.
int Record(const fs::path& directory, std::vector<std::string> arguments) {
  const std::string binary = std::string(VORNASK_BINARY_DIR) + "/host/record/vornask-record";
  arguments.insert(arguments.begin(), binary);
  arguments.push_back("--dir");
  arguments.push_back(directory.string());
  // These pointers lead into the strings of `arguments`, so nothing may be added to that vector
  // from here on. posix_spawn needs the null pointer at the end.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Truncated when the child opens it as descriptor 1, so it holds the latest run's messages only.
  const std::string output = (directory / "output.txt").string();
  // Both appending, so that neither writes over what the other wrote.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A failed start and a death by signal both give -1, which no real exit status (0 to 255) can
  // equal.
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string, so two absent files would compare equal.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class RecorderTest : public ::testing::Test {
 protected:
  ~RecorderTest() override { fs::remove_all(directory_); }
  fs::path directory_ = FreshDirectory();
};

TEST_F(RecorderTest, ExitStatusesOfBothPathsOfTheProgramAndOfTheRecorder) {
  EXPECT_EQ(Record(directory_, {"--machine", "ega"}), 0);
  EXPECT_NE(Contents(directory_ / "output.txt").find("exit 0 after"), std::string::npos);
  EXPECT_EQ(Record(directory_, {"--keys", "3:space,5:esc"}), 0);
  // A run cut off by --until reports 124, which tells it from the program's own end with 0 and
  // from the 2 for bad arguments.
  EXPECT_EQ(Record(directory_, {"--until", "2"}), 124);
  EXPECT_EQ(Record(directory_, {"--keys", "1:nokey"}), 2);
  EXPECT_EQ(Record(directory_, {"--frobnicate"}), 2);
  EXPECT_EQ(Record(directory_, {"--keys", "3:space,4.5:ctrl-break"}), 255);
}

// As the window does, the recorder says before the run when the program will not find its NFO,
// whose name DOS matches in any letter case; a --dir that is not there is called missing.
TEST_F(RecorderTest, SaysWhenTheNfoScreenWillBeSkippedAndWhenTheFolderIsMissing) {
  const std::string notice = "no VORNASK.NFO in " + directory_.string();
  EXPECT_EQ(Record(directory_, {"--until", "1"}), 124);
  EXPECT_NE(Contents(directory_ / "output.txt").find(notice), std::string::npos);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // recorder starts.
  std::ofstream(directory_ / "vornask.nfo") << "text\r\n";
  EXPECT_EQ(Record(directory_, {"--until", "1"}), 124);
  EXPECT_EQ(Contents(directory_ / "output.txt").find("NFO screen will be skipped"),
            std::string::npos);
  // Record still appends the existing directory as a second --dir; the missing one must be refused
  // all the same.
  EXPECT_EQ(Record(directory_, {"--dir", (directory_ / "missing").string()}), 2);
  EXPECT_NE(Contents(directory_ / "output.txt")
                .find("'" + (directory_ / "missing").string() + "' does not exist"),
            std::string::npos);
}

TEST_F(RecorderTest, TwoRunsWithTheSameArgumentsWriteTheSameBytes) {
  const std::vector<std::string> arguments = {"--keys",  "4:space,f900:enter",
                                              "--shot",  "0.5,3,f800,end",
                                              "--dump",  "3.5",
                                              "--wav",   "run.wav",
                                              "--log",   "run.log",
                                              "--until", "30"};
  std::vector<std::string> first = arguments;
  std::vector<std::string> second = arguments;
  // The two command lines may differ only in where they write: the WAV and log get a prefix, as in
  // first-run.wav, and the shots and dumps go to a directory for each run.
  for (auto* run : {&first, &second}) {
    const std::string name = run == &first ? "first" : "second";
    for (std::string& argument : *run) {
      if (argument == "run.wav" || argument == "run.log")
        argument = (directory_ / (name + "-" + argument)).string();
    }
    run->push_back("--out");
    run->push_back((directory_ / name).string());
  }
  // Status 0 also shows that the program ended by itself before the limit of 30 seconds, which
  // would have given 124.
  ASSERT_EQ(Record(directory_, first), 0);
  ASSERT_EQ(Record(directory_, second), 0);
  for (const char* file :
       {"shot-0.5.png", "shot-3.png", "shot-f800.png", "shot-end.png", "dump-3.5/window.bin",
        "dump-3.5/vram.bin", "dump-3.5/bda.bin", "dump-3.5/state.json"}) {
    const std::string a = Contents(directory_ / "first" / file);
    EXPECT_FALSE(a.empty()) << file;
    EXPECT_EQ(a, Contents(directory_ / "second" / file)) << file;
  }
  const std::string wav = Contents(directory_ / "first-run.wav");
  // More than five seconds of 16-bit mono sound at 49,716 Hz, which is 497,160 bytes, on top of
  // 44.
  EXPECT_GT(wav.size(), 44u + 2 * 49'716 * 5);
  EXPECT_EQ(wav, Contents(directory_ / "second-run.wav"));
  EXPECT_EQ(Contents(directory_ / "first-run.log"), Contents(directory_ / "second-run.log"));
  EXPECT_EQ(fs::file_size(directory_ / "first" / "dump-3.5" / "window.bin"), 131'072u);
  EXPECT_EQ(fs::file_size(directory_ / "first" / "dump-3.5" / "vram.bin"), 262'144u);
}

}  // namespace
