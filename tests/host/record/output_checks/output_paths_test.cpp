// SPDX-License-Identifier: GPL-2.0-or-later
// What the recorder writes and refuses before a run: every bad output path is found before any
// machine time runs, with its reason, and every good one is taken, for root and other users; time
// arguments stop at their documented maximum; a WAV past what RIFF can count becomes RF64.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "host/record/output_checks/output_paths.h"
#include "host/record/recording.h"
#include "tests/host/record/test_scratch.h"
#include "tests/host/record/tool_run.h"

namespace record_test {
namespace {

namespace fs = std::filesystem;

// Gives the recorder output paths and moments that must be refused or taken, and looks for a
// fragment of the expected message in what it reports. This is done at three levels: a Recording
// run in this process, CheckOutputPaths alone, and the recorder program itself. In the first, the
// callback handed to Run sets program_ran if the machine starts, so the flag is cleared before
// each case. Files, folders, links and FIFOs are real ones in a scratch folder, and some tests
// also check what is left there.
bool program_ran = false;
void MarkThatTheProgramRan() {
  program_ran = true;
}

// Lists one level only: a folder counts by its name, and what is inside it goes unseen.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Each case spoils one thing in otherwise default options, so exactly one error is expected; a
// second one fails the case just as none would. The cases share one folder, so anything a refused
// run left behind would show in the listing at the end.
TEST(OutputPathsTest, EachKindOfBadPathIsRefusedWithItsReasonBeforeTheMachineRuns) {
  TestScratch scratch;
  const fs::path folder = scratch.path();
  std::ofstream(folder / "a-file") << "kept";
  fs::create_directories(folder / "a-folder.wav");
  // 252 letters, which .png brings to 256 bytes, one more than a name may have.
  const std::string long_name(256 - 4, 'n');
  struct Case {
    std::string name;
    std::function<void(record::RecordingOptions&)> set;
    std::string message;
  };
  std::vector<Case> cases = {
      {"wav in a missing folder", [&](auto& o) { o.wav_path = folder / "missing" / "run.wav"; },
       "--wav " + (folder / "missing" / "run.wav").string() + ": no folder"},
      {"log in a missing folder", [&](auto& o) { o.log_path = folder / "missing" / "run.log"; },
       "no folder " + (folder / "missing").string() + " (No such file or directory)"},
      {"video in a file", [&](auto& o) { o.video.path = folder / "a-file" / "run.mp4"; },
       "a-file is not a folder"},
      {"sheet name too long", [&](auto& o) { o.sheet.path = folder / (long_name + ".png"); },
       "is longer than 255 bytes"},
      {"wav that is a folder", [&](auto& o) { o.wav_path = folder / "a-folder.wav"; },
       "a-folder.wav: not a regular file"},
      {"video onto a device", [&](auto& o) { o.video.path = "/dev/null"; },
       "--video /dev/null: not a regular file"},
      {"out that is a file",
       [&](auto& o) {
         // A shot is asked for as well, so that there is something to write into the out folder.
         // The text given to ParseMoments must be valid, as its result is dereferenced unchecked.
         o.out_directory = folder / "a-file";
         o.shots = *host::ParseMoments("1", true, nullptr);
       },
       "a-file is not a folder"},
      {"shot name too long",
       [&](auto& o) {
         o.out_directory = folder / "shots";
         host::Moment shot;
         shot.kind = host::Moment::Kind::kFrame;
         // The label has 1 + 245 + 1 = 247 characters; with shot- before it and .png after it the
         // name comes to 5 + 247 + 4 = 256 bytes, one too many.
         shot.label = "f" + std::string(245, '0') + "1";  // frame 1, named at length
         o.shots = {shot};
       },
       "is longer than 255 bytes"},
      {"shot at 0 s", [&](auto& o) { o.shots = *host::ParseMoments("0", true, nullptr); },
       "--shot 0 s: before the run's first frame is finished (take f0 for that frame)"},
      {"shot at a time that rounds to 0",
       [&](auto& o) { o.shots = *host::ParseMoments("1e-300", true, nullptr); },
       "--shot 1e-300 s: before the run's first frame"},
      {"dump while the first frame is drawn",
       [&](auto& o) { o.dumps = *host::ParseMoments("0.005", true, nullptr); },
       "--dump 0.005 s: before the run's first frame"},
      {"shot after the limit",
       [&](auto& o) {
         o.out_directory = folder / "shots";
         // The moment at 2 s lies within the default limit of 600 s, so only the one at 700 s may
         // be reported.
         o.shots = *host::ParseMoments("2,700", true, nullptr);
       },
       "--shot 700: after the run's limit of 600 s (set --until)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record::RecordingOptions options;
    c.set(options);
    program_ran = false;
    record::Recording recording(options);
    const record::RecordingResult result = recording.Run(&MarkThatTheProgramRan);
    EXPECT_FALSE(result.ran);
    EXPECT_FALSE(program_ran);
    EXPECT_EQ(result.machine_time_ps, 0);
    // Fatal, because the next line reads errors[0].
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find(c.message), std::string::npos) << result.errors[0];
  }
  // Neither the missing folder nor shots may have been made on the way to a refusal.
  EXPECT_EQ(Names(folder), (std::set<std::string>{"a-file", "a-folder.wav"}));
}

// The checks ask what the system asks of the write itself: a file written in place needs only
// its own permission, a new or replaced one its folder's, and what the path is comes first. The
// permission cases differ between root, who may write anywhere, and everyone else.
TEST(OutputPathsTest, EachPathIsJudgedAsTheSystemWillJudgeItsWriteForTheRunningUser) {
  // Root passes the permission checks, so the messages of those cases become empty for it. The
  // cases about FIFOs and devices expect the same for every user.
  const bool root = geteuid() == 0;
  SCOPED_TRACE(root ? "as root: permissions do not refuse" : "as a normal user");
  TestScratch scratch;
  const fs::path locked = scratch / "locked";  // a read-only folder holding writable files
  fs::create_directories(locked);
  for (const char* name : {"old.log", "old.wav", "old.mp4"}) std::ofstream(locked / name) << "x";
  // The files above have to be made before this: without write permission on the folder a normal
  // user can add no entry to it, though the files already there stay writable.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  std::ofstream(scratch / "read-only.log") << "x";
  fs::permissions(scratch / "read-only.log", fs::perms::owner_read);
  // Nobody reads this FIFO, so a check that opened it for writing and waited for a reader would
  // hang the test.
  ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
  const std::string denied_in_locked =
      root ? "" : "cannot write in " + locked.string() + " (Permission denied)";
  struct Case {
    std::string name;
    std::function<void(record::RecordingOptions&)> set;
    std::string message;  // empty when the path is taken
  };
  const Case cases[] = {
      {"log in place in a read-only folder", [&](auto& o) { o.log_path = locked / "old.log"; }, ""},
      {"wav in place in a read-only folder", [&](auto& o) { o.wav_path = locked / "old.wav"; }, ""},
      {"video replaced in a read-only folder", [&](auto& o) { o.video.path = locked / "old.mp4"; },
       denied_in_locked},
      {"new log in a read-only folder", [&](auto& o) { o.log_path = locked / "new.log"; },
       denied_in_locked},
      {"read-only log", [&](auto& o) { o.log_path = scratch / "read-only.log"; },
       root ? "" : "read-only.log: cannot write it (Permission denied)"},
      {"read-only video", [&](auto& o) { o.video.path = scratch / "read-only.log"; },
       root ? "" : "read-only.log: cannot write it (Permission denied)"},
      {"read-only shot already there",
       [&](auto& o) {
         o.out_directory = scratch.path();
         o.shots = *host::ParseMoments("1", true, nullptr);
         // Made when the case runs, not when the table is built, and written before its write
         // permission is taken away.
         std::ofstream(scratch / "shot-1.png") << "x";
         fs::permissions(scratch / "shot-1.png", fs::perms::owner_read);
       },
       root ? "" : "--shot 1: cannot write " + (scratch / "shot-1.png").string()},
      {"read-only dump folder already there",
       [&](auto& o) {
         o.out_directory = scratch.path();
         o.dumps = *host::ParseMoments("1", true, nullptr);
         fs::create_directories(scratch / "dump-1");
         // The folder can still be listed and entered; only making files in it is denied.
         fs::permissions(scratch / "dump-1", fs::perms::owner_read | fs::perms::owner_exec);
       },
       root ? "" : "--dump 1: cannot write in " + (scratch / "dump-1").string()},
      {"video through a link into a read-only folder",
       [&](auto& o) {
         // The link lies in a writable folder and leads to a file that does not exist, so the
         // refusal has to come from judging the folder it points into.
         fs::create_symlink(locked / "linked.mp4", scratch / "link.mp4");
         o.video.path = scratch / "link.mp4";
       },
       denied_in_locked},
      {"log into a FIFO", [&](auto& o) { o.log_path = scratch / "fifo"; }, ""},
      {"log on a full device", [&](auto& o) { o.log_path = "/dev/full"; },
       "--log /dev/full: cannot write it (No space left on device)"},
      {"wav into a FIFO", [&](auto& o) { o.wav_path = scratch / "fifo"; },
       "fifo: not a regular file"},
      {"sheet onto a device", [&](auto& o) { o.sheet.path = "/dev/null"; },
       "--sheet /dev/null: not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record::RecordingOptions options;
    c.set(options);
    const std::vector<std::string> errors = record::CheckOutputPaths(options);
    if (c.message.empty()) {
      // The streamed at(0) is evaluated only when the expectation fails, and then there is an
      // error to show; on an empty list it would throw.
      EXPECT_TRUE(errors.empty()) << errors.at(0);
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
  }
  // Without write permission on the folder a normal user could not delete the files in it.
  fs::permissions(locked, fs::perms::owner_all);
  // The folder exists by now because its case in the table made it; on a missing path this call
  // would throw.
  fs::permissions(scratch / "dump-1", fs::perms::owner_all);
}

// The same refusal seen from outside the process. No --until is needed to keep the test short,
// since the program has to stop before the run.
TEST(OutputPathsTest, TheCommandLineRefusesWithExitStatus3AndWritesNothing) {
  TestScratch scratch;
  const fs::path wav = scratch / "missing" / "run.wav";
  const ToolRun run = RunTool({RecorderPath().string(), "--wav", wav.string()}, scratch.path());
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_NE(run.standard_error.find("no folder"), std::string::npos) << run.standard_error;
  EXPECT_EQ(run.standard_output, "");  // no closing line: nothing ran
}

TEST(OutputPathsTest, AVideoNameOfUpTo255BytesIsMadeAndNothingBesideItIsLeft) {
  TestScratch scratch;
  if (!HaveFfmpeg(scratch.path())) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  // 251 + 4 = 255 bytes, the longest name allowed, so a working file named by adding to it could
  // not be made in this folder.
  const std::string name = std::string(255 - 4, 'v') + ".mkv";
  const ToolRun run =
      RunTool({RecorderPath().string(), "--video", (scratch / name).string(), "--until", "0.3"},
              scratch.path());
  // A run cut off by --until ends with 124 rather than 0, and its video still has to be there.
  EXPECT_EQ(run.exit_status, 124) << run.standard_error;
  EXPECT_GT(fs::file_size(scratch / name), 0u);
  std::set<std::string> made = Names(scratch.path());
  // The same folder is handed to HaveFfmpeg and RunTool, so names starting with tool- are set
  // aside; anything else beside the video fails the test.
  std::erase_if(made, [](const std::string& n) { return n.rfind("tool-", 0) == 0; });
  EXPECT_EQ(made, std::set<std::string>{name});
}

}  // namespace
}  // namespace record_test
