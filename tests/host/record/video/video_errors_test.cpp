// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder's video and contact sheet options through its command line: bad values, ffmpeg
// missing or failing (exit 3, nothing left under the file's name, no scratch left behind), and a
// run that makes both.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "tests/host/record/test_scratch.h"
#include "tests/host/record/tool_run.h"
#include "tests/host/record/video_probe.h"

namespace record_test {
namespace {

namespace fs = std::filesystem;

// Runs the built recorder as a child process and judges it by its exit status, its messages and
// what it leaves behind. The fixture gives each test one folder for results and another, passed as
// TMPDIR, for scratch files, and the tests compare their whole contents afterwards. Failures of
// ffmpeg are staged by narrowing the child's PATH, and a full disk by mounting a small tmpfs.
// Status 2 is expected for bad arguments and 3 when ffmpeg or disk space fails. Several tests
// plant an older file under the output's name first, to see whether it survives or is replaced.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the caller goes on to run or read it.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

// Gives the complete listing, so that comparing it with an expected set also catches a leftover
// file nobody thought to look for.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// googletest builds a new fixture for each test, so no test sees another's files, and the
// destructor of `scratch_` clears everything away.
class VideoOptionsTest : public ::testing::Test {
 protected:
  VideoOptionsTest() {
    fs::create_directories(out_);
    fs::create_directories(tmp_);
  }

  // The recorder with `arguments`, in the output folder, with scratch files in a folder of ours.
  ToolRun Record(std::vector<std::string> arguments, std::map<std::string, std::string> env = {}) {
    arguments.insert(arguments.begin(), RecorderPath().string());
    // Set last, so it wins over any TMPDIR in `env`; the tests that look into `tmp_` depend on it.
    env["TMPDIR"] = tmp_.string();
    return RunTool(arguments, scratch_.path(), env);
  }

  // A stand-in ffmpeg: a script in a folder that becomes the recorder's whole PATH.
  std::map<std::string, std::string> FakeFfmpeg(const std::string& body) {
    // The script's interpreter is named by its full path and its body must keep to shell built-ins
    // or full paths, because no other program can be found through this PATH.
    const fs::path folder = scratch_ / "bin";
    fs::create_directories(folder);
    WriteText(folder / "ffmpeg", "#!/bin/sh\n" + body + "\n");
    // A newly written file is not executable, and the recorder could not start it without this.
    fs::permissions(folder / "ffmpeg", fs::perms::owner_all);
    return {{"PATH", folder.string()}};
  }

  // Must stay the first member: `out_` and `tmp_` are built from it, and members are initialised
  // in the order they are declared.
  TestScratch scratch_;
  fs::path out_ = scratch_ / "out";
  fs::path tmp_ = scratch_ / "tmp";
};

TEST_F(VideoOptionsTest, BadValuesAreRefusedBeforeAnythingRuns) {
  // A folder with a valid video ending, so that the ending cannot be the reason for refusal. Given
  // to --sheet, it must still be reported as a folder, not as a file without .png.
  fs::create_directories(out_ / "folder.mp4");
  const std::string video = (out_ / "run.mp4").string();
  const std::string sheet = (out_ / "sheet.png").string();
  // Each message is matched as a part of standard error. Of the sizes, 1000x700 is not 4:3 (3 x
  // 1000 is not 4 x 700), but 164x123 and 7680x5760 are exactly 4:3 and must be refused all the
  // same. In 2000000000x1500000000 each side fits a signed 32-bit integer while their product does
  // not.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--video", (out_ / "run.avi").string()}, "--video takes a file ending in .mp4, .mkv or"},
      {{"--video", (out_ / "run").string()}, "--video takes a file ending in .mp4, .mkv or"},
      {{"--video", (out_ / "folder.mp4").string()}, "folder.mp4' is a folder: give a file in it"},
      {{"--sheet", (out_ / "folder.mp4").string()}, "folder.mp4' is a folder: give a file in it"},
      {{"--video", video, "--video-size", "1000x700"}, "--video-size takes WIDTHxHEIGHT at 4:3"},
      {{"--video", video, "--video-size", "164x123"}, "--video-size takes WIDTHxHEIGHT at 4:3"},
      {{"--video", video, "--video-size", "7680x5760"}, "--video-size takes WIDTHxHEIGHT"},
      {{"--video", video, "--video-size", "large"}, "--video-size takes WIDTHxHEIGHT"},
      {{"--video", video, "--video-size", "2000000000x1500000000"}, "--video-size takes"},
      {{"--video-size", "640x480"}, "--video-size needs --video"},
      {{"--sheet", (out_ / "sheet.jpg").string()}, "--sheet takes a file ending in .png"},
      {{"--sheet", sheet, "--sheet-every", "0"}, "--sheet-every takes a number of seconds"},
      {{"--sheet", sheet, "--sheet-every", "soon"}, "--sheet-every takes a number of seconds"},
      {{"--sheet", sheet, "--sheet-every", "0.1"}, "--sheet-every is too short for a run of up"},
      {{"--sheet-every", "5"}, "--sheet-every needs --sheet"},
      {{"--video", video, "--lossless"}, "--lossless needs --video with a .mkv file"},
      {{"--lossless"}, "--lossless needs --video with a .mkv file"},
      {{"--video", video, "--video-fps", "0"}, "--video-fps takes a whole number"},
      {{"--video", video, "--video-fps", "29.97"}, "--video-fps takes a whole number"},
      {{"--video-fps", "30"}, "--video-fps needs --video"},
      {{"--shot", "1", "--shot-size", "640x0"}, "--shot-size takes WIDTHxHEIGHT"},
      {{"--shot-size", "640x480"}, "--shot-size needs --shot"},
      {{"--shot-indexed"}, "--shot-indexed needs --shot"},
  };
  for (const auto& [arguments, message] : cases) {
    // Names the failing case by its last argument, which is the bad value or the option that lacks
    // its partner.
    SCOPED_TRACE(arguments.back());
    const ToolRun run = Record(arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_NE(run.standard_error.find(message), std::string::npos) << run.standard_error;
  }
  // Only the folder made above may be there: a refused command line creates no output, not even an
  // empty file.
  EXPECT_EQ(Names(out_), std::set<std::string>{"folder.mp4"});
  EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(VideoOptionsTest, MissingFfmpegEndsTheRunBeforeItBeginsAndLosesNothing) {
  WriteText(out_ / "run.mp4", "an older video");
  WriteText(out_ / "sound.wav", "an older sound");
  // An empty folder as the whole PATH hides any installed ffmpeg. The recorder itself still
  // starts, since it is run by its full path.
  fs::create_directories(scratch_ / "empty");
  const ToolRun run = Record({"--video", (out_ / "run.mp4").string(), "--wav",
                              (out_ / "sound.wav").string(), "--until", "1"},
                             {{"PATH", (scratch_ / "empty").string()}});
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_NE(run.standard_error.find("ffmpeg was not found"), std::string::npos)
      << run.standard_error;
  EXPECT_EQ(ReadText(out_ / "run.mp4"), "an older video");
  // The sound file is checked too, so the missing ffmpeg must be noticed before any output is
  // replaced, not just the video.
  EXPECT_EQ(ReadText(out_ / "sound.wav"), "an older sound");
  EXPECT_EQ(Names(out_), (std::set<std::string>{"run.mp4", "sound.wav"}));
  EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(VideoOptionsTest, FailingFfmpegGivesItsMessageAndExitStatus3) {
  // Asked with the test's own PATH, before FakeFfmpeg narrows it for the recorder. Without an
  // ffmpeg the output is empty, and so is `real_ffmpeg`.
  const ToolRun which = RunTool({"sh", "-c", "command -v ffmpeg"}, scratch_.path());
  const std::string real_ffmpeg = which.standard_output.substr(0, which.standard_output.find('\n'));
  struct Case {
    std::string name;
    std::string script;
    std::string message;
  };
  // In the "killed" script $$ is the script's own process number, so it dies by signal 9 and there
  // is no exit status to report.
  std::vector<Case> cases = {
      {"at once", "echo 'Unknown encoder' >&2; exit 1",
       "ffmpeg failed (exit status 1): Unknown encoder"},
      {"killed", "kill -9 $$", "ffmpeg failed (ended by signal 9)"},
      // The line that gives the system's reason is kept, not the lines after it.
      {"reason before the last line",
       "echo 'av_interleaved_write_frame(): No space left on device' >&2; "
       "echo 'Error initializing output stream 0:1 --' >&2; exit 1",
       "ffmpeg failed (exit status 1): av_interleaved_write_frame(): No space left on device"},
  };
  // Calls with pipe:0 among their arguments are handed to the real ffmpeg. For any other call the
  // loop leaves the final argument in `last`, and "half" is written to that path before the script
  // exits with 1. The case needs the real program's full path, so it is left out when there is
  // none.
  if (!real_ffmpeg.empty()) {
    // The picture is made; the mux leaves half a file and fails.
    cases.push_back({"in the mux",
                     "case \"$*\" in *pipe:0*) exec " + real_ffmpeg +
                         " \"$@\";; esac\n"
                         "for last; do :; done; echo half > \"$last\"; echo 'No space left' >&2; "
                         "exit 1",
                     "ffmpeg failed (exit status 1): No space left"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case, because the cases share one output folder and each must start
    // from the same older file.
    WriteText(out_ / "run.mp4", "an older video");
    const ToolRun run =
        Record({"--video", (out_ / "run.mp4").string(), "--until", "1"}, FakeFfmpeg(c.script));
    EXPECT_EQ(run.exit_status, 3);
    EXPECT_NE(run.standard_error.find(c.message), std::string::npos) << run.standard_error;
    EXPECT_EQ(ReadText(out_ / "run.mp4"), "an older video");
    EXPECT_EQ(Names(out_), std::set<std::string>{"run.mp4"});
    EXPECT_TRUE(fs::is_empty(tmp_));
  }
}

// A whole run's video is bounded before the run, from --until; one that cannot fit is refused
// with the bound, and nothing is made.
TEST_F(VideoOptionsTest, AVideoThatCannotFitIsRefusedBeforeTheRunWithItsBound) {
  // 9000000 s is about 104 days of machine time.
  const ToolRun run = Record({"--video", (out_ / "run.mp4").string(), "--until", "9000000"});
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_NE(run.standard_error.find("a run of up to 9000000 s may need up to "), std::string::npos)
      << run.standard_error;
  // The message is checked in two pieces because the amounts between them depend on the machine's
  // disk.
  EXPECT_NE(run.standard_error.find("free (set a shorter --until, or make room)"),
            std::string::npos)
      << run.standard_error;
  EXPECT_TRUE(fs::is_empty(out_));
  EXPECT_TRUE(fs::is_empty(tmp_));
}

// The recorder with `arguments` and TMPDIR on a 20 MB disk of its own: a tmpfs mounted in
// namespaces of the test's own, for any user. Status 125 when they cannot be had here.
ToolRun RecordWithASmallScratchDisk(const fs::path& scratch, const fs::path& tmp,
                                    const std::vector<std::string>& arguments) {
  std::vector<std::string> line = {
      "unshare",
      "--map-root-user",
      "--mount",
      "/bin/sh",
      "-c",
      "mount -t tmpfs -o size=20m tmpfs \"$0\" || exit 125; TMPDIR=\"$0\" exec \"$@\"",
      tmp.string(),
      RecorderPath().string()};
  // After -c and its script, `tmp` becomes $0, and the recorder's path with `arguments` becomes
  // "$@". The exec makes the recorder's exit status the one that RunTool sees.
  line.insert(line.end(), arguments.begin(), arguments.end());
  return RunTool(line, scratch);
}

// A run that keys end has no bound beforehand: its scratch is watched, and a disk that nears full
// stops the run with a whole, shorter video.
TEST_F(VideoOptionsTest, AScratchDiskThatNearsFullStopsTheRunWithAWholeShorterVideo) {
  if (!HaveFfmpeg(scratch_.path())) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  // Only the scratch folder is on the small disk; the finished video goes to `out_` on the
  // ordinary one.
  const ToolRun run = RecordWithASmallScratchDisk(
      scratch_.path(), tmp_,
      {"--keys", "10:space,45:space", "--video", (out_ / "run.mp4").string()});
  if (NamespacesRefused(run))
    GTEST_SKIP() << "no user and mount namespaces here for a small disk: " << run.standard_error;
  EXPECT_EQ(run.exit_status, 3) << run.standard_error;
  EXPECT_NE(run.standard_error.find("(TMPDIR) has "), std::string::npos) << run.standard_error;
  EXPECT_NE(run.standard_error.find("so that what it made is whole"), std::string::npos);
  const std::size_t at = run.standard_output.find(" s machine time");
  ASSERT_NE(at, std::string::npos) << run.standard_output;
  // Starts at the space before the number: from "T s machine time" std::stod skips that space,
  // reads T and stops at the next one.
  const double machine_seconds =
      std::stod(run.standard_output.substr(run.standard_output.rfind(' ', at - 1)));
  // Less than 45 s shows that the disk stopped the run, not the second key.
  EXPECT_LT(machine_seconds, 45);
  const VideoProbe video(out_ / "run.mp4", scratch_.path());
  EXPECT_NEAR(video.Duration(), machine_seconds, 0.05);
  EXPECT_EQ(Names(out_), std::set<std::string>{"run.mp4"});
}

// A sheet's bound is far smaller than a video's: the small disk shows it.
TEST_F(VideoOptionsTest, ASheetThatCannotFitIsRefusedBeforeTheRunWithItsBound) {
  // 9000000 / 9001 is 999.9, which makes the 1000 thumbnails of the message. The sheet is put in
  // `tmp_` so that it, too, would land on the small disk.
  const ToolRun run = RecordWithASmallScratchDisk(
      scratch_.path(), tmp_,
      {"--sheet", (tmp_ / "sheet.png").string(), "--until", "9000000", "--sheet-every", "9001"});
  if (NamespacesRefused(run))
    GTEST_SKIP() << "no user and mount namespaces here for a small disk: " << run.standard_error;
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_NE(run.standard_error.find("a sheet of 1000 thumbnails may need up to "),
            std::string::npos)
      << run.standard_error;
}

TEST_F(VideoOptionsTest, ARunMakesTheVideoAndTheSheetWithProgressOnStandardError) {
  if (!HaveFfmpeg(scratch_.path())) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  // This time the older file must be replaced: its text is no video, so the probe below could not
  // find the right length in it.
  WriteText(out_ / "run.mkv", "an older video");
  const ToolRun run = Record({"--video", (out_ / "run.mkv").string(), "--sheet",
                              (out_ / "sheet.png").string(), "--until", "1"});
  // Status 124 is a normal end as well; the intro's test expects it for its own run with --until.
  EXPECT_TRUE(run.exit_status == 0 || run.exit_status == 124) << run.standard_error;
  EXPECT_NE(run.standard_error.find("video: "), std::string::npos) << run.standard_error;
  EXPECT_NE(run.standard_error.find("x real time"), std::string::npos) << run.standard_error;
  // The closing line gives the machine time the video must last.
  const std::size_t at = run.standard_output.find(" s machine time");
  ASSERT_NE(at, std::string::npos) << run.standard_output;
  const double machine_seconds =
      std::stod(run.standard_output.substr(run.standard_output.rfind(' ', at - 1)));
  const VideoProbe video(out_ / "run.mkv", scratch_.path());
  EXPECT_NEAR(video.Duration(), machine_seconds, 1.0 / 60);
  EXPECT_TRUE(ReadRgbPng(out_ / "sheet.png"));
  EXPECT_EQ(Names(out_), (std::set<std::string>{"run.mkv", "sheet.png"}));
  EXPECT_TRUE(fs::is_empty(tmp_));
}

}  // namespace
}  // namespace record_test
