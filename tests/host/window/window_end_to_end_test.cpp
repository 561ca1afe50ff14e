// SPDX-License-Identifier: GPL-2.0-or-later
// vornask itself under a virtual X server: its command line and exit statuses, the power-on
// screen in the window at 4:3, the screenshot pair (each the recorder's shot of its moment), keys
// reaching the machine (Ctrl+Pause is Ctrl-Break, which ends the program with 255 at its next key
// read), and a close through the window manager's protocol ending the run with status 0, with or
// without a sound device.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/host/window/child_process.h"
#include "tests/host/window/window_close_request.h"
#include "tests/host/window/window_picture.h"
#include "tests/host/window/window_under_xvfb.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing_support::ChildProcess;
using testing_support::Contents;
using testing_support::Output;
using testing_support::RgbImage;
using testing_support::SanitizerOptions;
using testing_support::TempDirectory;

fs::path WindowBinary() {
  return VORNASK_WINDOW_BINARY;
}
fs::path RecorderBinary() {
  return VORNASK_RECORDER_BINARY;
}

// The program's own lines: in a sanitizer build AddressSanitizer says once that it watches the
// program's fiber only as far as it is told, which is no line of the program's.
int CountLines(const std::string& text) {
  int lines = 0;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    const std::string line = text.substr(start, end - start);
    if (line.starts_with("==") &&
        line.find("WARNING: ASan doesn't fully support makecontext/swapcontext") !=
            std::string::npos)
      continue;
    ++lines;
  }
  return lines;
}

// --- Without a display ---

TEST(WindowCommandLine, HelpVersionAndBadArguments) {
  TempDirectory directory;
  {
    ChildProcess help({WindowBinary().string(), "--help"}, directory.path());
    EXPECT_EQ(help.WaitFor(milliseconds(10'000)), 0);
    EXPECT_NE(help.Stdout().find("Exit status"), std::string::npos) << help.Stdout();
    EXPECT_NE(help.Stdout().find("vornask-record"), std::string::npos);
  }
  {
    ChildProcess version({WindowBinary().string(), "--version"}, directory.path());
    EXPECT_EQ(version.WaitFor(milliseconds(10'000)), 0);
    EXPECT_EQ(version.Stdout().rfind("vornask ", 0), 0u) << version.Stdout();
  }
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--full-screen"},
                                              {"one", "two"},
                                              {"--help", "--version"},
                                              {"--at"},
                                              {"--at", "soon"},
                                              {"--at", "-1"},
                                              {"--at", "1", "--at", "2"},
                                              {"--keys", "10:nosuchkey"},
                                              {"--keys", "10:space", "--keys", "20:space"}}) {
    std::vector<std::string> arguments = {WindowBinary().string()};
    arguments.insert(arguments.end(), bad.begin(), bad.end());
    ChildProcess run(arguments, directory.path());
    EXPECT_EQ(run.WaitFor(milliseconds(10'000)), 2) << bad[0];
    EXPECT_NE(run.Stderr().find("usage: vornask"), std::string::npos) << run.Stderr();
  }
  // A folder that is not there, or a file given as one, is named in one line that says which.
  std::ofstream(directory.path() / "VORNASK.NFO") << "text\r\n";
  for (const auto& [folder, problem] :
       {std::pair{"missing", "'missing' does not exist"},
        std::pair{"VORNASK.NFO", "'VORNASK.NFO' is not a folder"}}) {
    ChildProcess run({WindowBinary().string(), "--fullscreen", folder}, directory.path());
    EXPECT_EQ(run.WaitFor(milliseconds(10'000)), 2) << folder;
    EXPECT_EQ(run.Stderr(), std::string("vornask: ") + problem + "\n");
  }
}

// The program's folder is looked at before the display: without an NFO, whose name DOS matches
// in any letter case, a line says that its screen will be skipped.
TEST(WindowCommandLine, NoDisplaySaysSoInOneLineAndNamesTheRecorder) {
  TempDirectory directory;
  fs::create_directory(directory.path() / "release");
  std::ofstream(directory.path() / "release" / "vornask.nfo") << "text\r\n";
  fs::create_directory(directory.path() / "empty");
  for (const char* folder : {"release", "empty", ""}) {
    SCOPED_TRACE(folder);
    std::vector<std::string> arguments = {
        "/usr/bin/env",    "-u",           "WAYLAND_DISPLAY",      "-u",
        "SDL_VIDEODRIVER", "DISPLAY=:987", WindowBinary().string()};
    if (*folder != '\0') arguments.push_back(folder);
    // No X server answers on this display, and no Wayland compositor is named.
    ChildProcess run(arguments, directory.path(), {SanitizerOptions()});
    EXPECT_EQ(run.WaitFor(milliseconds(20'000)), 1);
    const std::string errors = run.Stderr();
    const bool has_nfo = std::string(folder) == "release";
    EXPECT_EQ(CountLines(errors), has_nfo ? 1 : 2) << errors;
    EXPECT_NE(errors.find("no display"), std::string::npos) << errors;
    EXPECT_NE(errors.find("vornask-record"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("NFO screen will be skipped") != std::string::npos, !has_nfo) << errors;
  }
}

// --- In a window on Xvfb ---

class WindowEndToEndTest : public testing_support::WindowUnderXvfb {
 protected:
  // Whether the window's picture changes within a few frames.
  bool PictureMoves(const std::string& window_id) {
    const auto before = testing_support::CaptureWindow(window_id, scratch_.path() / "a.ppm");
    std::this_thread::sleep_for(milliseconds(300));
    const auto after = testing_support::CaptureWindow(window_id, scratch_.path() / "b.ppm");
    EXPECT_TRUE(before && after) << "the window could not be captured";
    return before && after && before->pixels != after->pixels;
  }
};

TEST_F(WindowEndToEndTest, ShowsThePowerOnScreenTakesKeysAndEndsOnCtrlBreak) {
  // The recorder shows the same machine: its first frame and the one with the credit line.
  ChildProcess recorder({RecorderBinary().string(), "--shot", "f0,0.5", "--until", "0.6", "--out",
                         scratch_.path().string()},
                        run_directory_.path());
  ASSERT_EQ(recorder.WaitFor(milliseconds(60'000)), 124) << recorder.Stderr();
  std::vector<RgbImage> power_on;
  for (const char* name : {"shot-f0.png", "shot-0.5.png"}) {
    auto shot = testing_support::ReadPicture(scratch_.path() / name, scratch_.path() / "ref.ppm");
    ASSERT_TRUE(shot) << name;
    power_on.push_back(*shot);
  }
  // A black window would match a black screen: the prompt must be there to be found.
  for (const RgbImage& expected : power_on) {
    ASSERT_TRUE(std::any_of(expected.pixels.begin(), expected.pixels.end(),
                            [](std::uint32_t pixel) { return pixel != 0; }))
        << "the power-on screen is all black";
  }

  auto window = StartWindow();
  const std::string window_id = WaitForWindow();
  ASSERT_FALSE(window_id.empty()) << "no window titled VORNASK appeared\n" << window->Stderr();

  // Each look is taken with the program held still, so that a slow host cannot miss the screen;
  // in between, it runs on for a few milliseconds of machine time.
  bool matched = false;
  double best_share = 1.0;
  RgbImage captured;
  for (int look = 0; look < 200 && !matched && window->running(); ++look) {
    window->Signal(SIGSTOP);
    std::this_thread::sleep_for(milliseconds(20));  // lets the X server finish the last drawing
    if (auto capture = testing_support::CaptureWindow(window_id, scratch_.path() / "window.ppm")) {
      captured = *capture;
      for (const RgbImage& expected : power_on) {
        const RgbImage shown =
            testing_support::FrameInWindow(*capture, expected.width, expected.height);
        best_share = std::min(best_share, testing_support::DifferingShare(shown, expected));
      }
      // Allow for a scaler that rounds a dot's edge differently; the text must be there.
      matched = best_share < 0.003;
    }
    window->Signal(SIGCONT);
    if (!matched) std::this_thread::sleep_for(milliseconds(15));
  }
  EXPECT_TRUE(matched) << "best match differs in " << best_share * 100 << " % of the dots";
  EXPECT_EQ(captured.width, 960);
  EXPECT_EQ(captured.height, 720);

  // Ctrl+F5 and Ctrl+Shift+F5 are the host's: the picture as shown and the PC's own dots, each
  // said on stderr and in the title, named by the moment whose recorder's shot is the same file.
  Type(window_id, "ctrl+F5");
  std::this_thread::sleep_for(milliseconds(300));
  Type(window_id, "ctrl+shift+F5");
  std::vector<std::string> names;
  for (int wait = 0; wait < 100 && names.size() < 2; ++wait) {
    std::this_thread::sleep_for(milliseconds(50));
    names.clear();
    const std::string errors = window->Stderr();
    for (std::size_t at = errors.find("vornask: screenshot "); at != std::string::npos;
         at = errors.find("vornask: screenshot ", at + 1)) {
      const std::size_t start = at + std::string("vornask: screenshot ").size();
      names.push_back(errors.substr(start, errors.find('\n', start) - start));
    }
  }
  ASSERT_EQ(names.size(), 2u) << window->Stderr();
  EXPECT_TRUE(WaitForTitle(window_id, "VORNASK - saved " + names[1]));
  const std::string shown_suffix = "-960x720.png";
  const std::string indexed_suffix = "-indexed.png";
  ASSERT_TRUE(names[0].starts_with("vornask-") && names[0].ends_with(shown_suffix)) << names[0];
  ASSERT_TRUE(names[1].starts_with("vornask-") && names[1].ends_with(indexed_suffix)) << names[1];
  const std::string shown_moment = names[0].substr(8, names[0].size() - 8 - shown_suffix.size());
  const std::string indexed_moment =
      names[1].substr(8, names[1].size() - 8 - indexed_suffix.size());
  ChildProcess shots(
      {RecorderBinary().string(), "--shot", shown_moment + "," + indexed_moment, "--shot-size",
       "960x720", "--shot-indexed", "--until", std::to_string(std::stod(indexed_moment) + 0.1),
       "--out", (scratch_.path() / "moments").string(), "--dir", run_directory_.path().string()},
      scratch_.path());
  ASSERT_EQ(shots.WaitFor(milliseconds(60'000)), 124) << shots.Stderr();
  ASSERT_FALSE(Contents(run_directory_.path() / names[0]).empty());
  ASSERT_FALSE(Contents(run_directory_.path() / names[1]).empty());
  // Compared as bytes, not printed.
  EXPECT_TRUE(Contents(run_directory_.path() / names[0]) ==
              Contents(scratch_.path() / "moments" / ("shot-" + shown_moment + shown_suffix)))
      << names[0] << " is not the recorder's shot of its moment";
  EXPECT_TRUE(Contents(run_directory_.path() / names[1]) ==
              Contents(scratch_.path() / "moments" / ("shot-" + indexed_moment + indexed_suffix)))
      << names[1] << " is not the recorder's shot of its moment";
  // The title names the last for two seconds.
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_TRUE(WaitForTitle(window_id, "VORNASK"));

  // Ctrl-Break ends the intro like any key and is acted on at the greetings screen's key read.
  Type(window_id, "ctrl+Pause");
  std::optional<int> status;
  for (int key = 0; key < 60 && !status; ++key) {
    Type(window_id, "space");
    status = window->WaitFor(milliseconds(500));
  }
  EXPECT_EQ(status, 255) << window->Stderr();
}

// SDL's disk driver writes what the device plays, paused or not, to a file: 16-bit samples.
std::size_t FileSize(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : static_cast<std::size_t>(size);
}

// How many samples in [from, to) bytes of the file are not silence.
int SoundingSamples(const fs::path& path, std::size_t from, std::size_t to) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from & ~std::size_t{1}));
  std::vector<std::int16_t> samples((to - from) / 2);
  in.read(reinterpret_cast<char*>(samples.data()),
          static_cast<std::streamsize>(samples.size() * 2));
  return static_cast<int>(std::count_if(samples.begin(), samples.end(),
                                        [](std::int16_t sample) { return sample != 0; }));
}

// In the intro, whose plasma moves every frame and whose song plays: Alt+Pause holds the
// picture and the sound (the device plays on, silence) until it is pressed again, and Ctrl+F8
// silences the sound while the picture goes on. The title says which.
TEST_F(WindowEndToEndTest, AltPauseHoldsPictureAndSoundCtrlF8MutesAndPauseIsThePcs) {
  const fs::path sound = scratch_.path() / "sound.raw";
  auto window = StartWindow({}, {"SDL_DISKAUDIOFILE=" + sound.string()}, "disk");
  const std::string window_id = WaitForWindow();
  ASSERT_FALSE(window_id.empty()) << "no window titled VORNASK appeared\n" << window->Stderr();
  std::this_thread::sleep_for(milliseconds(5000));  // the credit line and the fade come first
  ASSERT_TRUE(PictureMoves(window_id)) << "the intro is not running\n" << window->Stderr();

  // The sound of the next half second, from a moment when what was queued before has gone out.
  const auto sounding_samples_ahead = [&] {
    std::this_thread::sleep_for(milliseconds(300));
    const std::size_t from = FileSize(sound);
    std::this_thread::sleep_for(milliseconds(500));
    const std::size_t to = FileSize(sound);
    EXPECT_GT(to, from + 8'000) << "the sound device stopped playing";
    return SoundingSamples(sound, from, to);
  };
  EXPECT_GT(sounding_samples_ahead(), 1'000);

  Type(window_id, "alt+Pause");
  ASSERT_TRUE(WaitForTitle(window_id, "VORNASK (paused)"));
  EXPECT_EQ(sounding_samples_ahead(), 0);
  EXPECT_FALSE(PictureMoves(window_id));
  Type(window_id, "alt+Pause");
  ASSERT_TRUE(WaitForTitle(window_id, "VORNASK"));
  EXPECT_TRUE(PictureMoves(window_id));
  EXPECT_GT(sounding_samples_ahead(), 1'000);

  Type(window_id, "ctrl+F8");
  ASSERT_TRUE(WaitForTitle(window_id, "VORNASK (muted)"));
  EXPECT_EQ(sounding_samples_ahead(), 0);
  EXPECT_TRUE(PictureMoves(window_id));
  Type(window_id, "ctrl+F8");
  ASSERT_TRUE(WaitForTitle(window_id, "VORNASK"));
  EXPECT_GT(sounding_samples_ahead(), 1'000);

  // Pause alone is the PC's: its BIOS holds the program, so the picture stands, while the song
  // plays on from the timer's hook; the next key lets the program go on.
  Type(window_id, "Pause");
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_FALSE(PictureMoves(window_id));
  EXPECT_GT(sounding_samples_ahead(), 1'000);
  Type(window_id, "x");
  EXPECT_TRUE(PictureMoves(window_id));
  EXPECT_TRUE(window->running()) << window->Stderr();
}

// Fullscreen is the window manager's to grant: openbox here, as on a desktop, once it has said
// that it runs (its check window on the root, which xprop reads).
TEST_F(WindowEndToEndTest, StartsInFullscreenWhenAskedAndAltEnterLeavesIt) {
  if (Output("command -v openbox").empty())
    GTEST_SKIP()
        << "openbox is not installed (scripts/setup installs it); fullscreen is not tested";
  ChildProcess window_manager({"/usr/bin/env", "openbox"}, scratch_.path(),
                              {"DISPLAY=" + xvfb_->display()});
  for (int look = 0;
       look < 100 &&
       Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") == std::string::npos;
       ++look)
    std::this_thread::sleep_for(milliseconds(50));

  auto window = StartWindow({"--fullscreen"});
  const std::string window_id = WaitForWindow();
  ASSERT_FALSE(window_id.empty()) << "no window titled VORNASK appeared\n" << window->Stderr();
  EXPECT_TRUE(WaitFor([&] { return WindowSize(window_id) == "1024x768"; }))
      << WindowSize(window_id);
  Type(window_id, "alt+Return");
  EXPECT_TRUE(WaitFor([&] { return WindowSize(window_id) == "960x720"; })) << WindowSize(window_id);
  EXPECT_TRUE(window->running()) << window->Stderr();
}

// Without a window manager nothing holds the window to its least size, which its hints ask of
// one: a user's tool can make a side 1 pixel. Through either presenter, the window lives on at
// every size while frames come, and shows its picture again, as it was, at its own size.
class WindowSizeTest : public WindowEndToEndTest,
                       public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(WindowSizeTest, LivesThroughEverySizeDownToOnePixelAndShowsThePictureAgain) {
  auto window = StartWindow({}, GetParam());
  const std::string window_id = WaitForWindow();
  ASSERT_FALSE(window_id.empty()) << "no window titled VORNASK appeared\n" << window->Stderr();
  EXPECT_NE(Output("xprop -id " + window_id + " WM_NORMAL_HINTS").find("minimum size: 320 by 240"),
            std::string::npos);
  for (const char* size : {"1 1", "1000 1", "1 1000", "2 3", "1 1"}) {
    Output(std::string("xdotool windowsize ") + window_id + " " + size);
    std::this_thread::sleep_for(milliseconds(700));  // frames come and are scaled at that size
    ASSERT_TRUE(window->running()) << size << "\n" << window->Stderr();
  }
  // By now the title's screen stands, bright: held still, shown again after another sliver.
  Output("xdotool windowsize " + window_id + " 960 720");
  ASSERT_TRUE(WaitFor([&] { return WindowSize(window_id) == "960x720"; }));
  Type(window_id, "alt+Pause");
  ASSERT_TRUE(WaitForTitle(window_id, "VORNASK (paused)"));
  std::this_thread::sleep_for(milliseconds(300));
  const auto before = testing_support::CaptureWindow(window_id, scratch_.path() / "before.ppm");
  ASSERT_TRUE(before);
  EXPECT_TRUE(std::any_of(before->pixels.begin(), before->pixels.end(), [](std::uint32_t pixel) {
    return pixel != 0;
  })) << "the window is black";
  Output("xdotool windowsize " + window_id + " 1 1");
  ASSERT_TRUE(WaitFor([&] { return WindowSize(window_id) == "1x1"; }));
  std::this_thread::sleep_for(milliseconds(300));
  Output("xdotool windowsize " + window_id + " 960 720");
  std::optional<RgbImage> after;
  EXPECT_TRUE(WaitFor([&] {
    after = testing_support::CaptureWindow(window_id, scratch_.path() / "after.ppm");
    return after && after->pixels == before->pixels;
  })) << "the picture did not come back as it was";

  ASSERT_TRUE(testing_support::RequestWindowClose(xvfb_->display(), std::stoul(window_id)));
  EXPECT_EQ(window->WaitFor(milliseconds(20'000)), 0) << window->Stderr();
  EXPECT_EQ(window->Stderr().find("ERROR"), std::string::npos) << window->Stderr();
}

INSTANTIATE_TEST_SUITE_P(Presenters, WindowSizeTest,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"SDL_RENDER_DRIVER=software"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& presenter) {
                           return std::string(presenter.param.empty() ? "SharedMemory"
                                                                      : "Renderer");
                         });

// Where the session gives no runtime folder (ssh, su, CI), the sound library makes one in the
// temporary directory and links it from the user's configuration unless the window gives it one
// of its own; that one goes with the window however it ends.
struct RuntimeCase {
  const char* name;
  enum class How { kClose, kSignal, kConnectionCut } how;
  int status;
};

class WindowRuntimeFolderTest : public WindowEndToEndTest,
                                public ::testing::WithParamInterface<RuntimeCase> {};

TEST_P(WindowRuntimeFolderTest, LeavesNothingOfTheSoundLibraryBehind) {
  const RuntimeCase& end = GetParam();
  const fs::path home = scratch_.path() / "home";
  const fs::path temporary = scratch_.path() / "tmp";
  fs::create_directories(home);
  fs::create_directories(temporary);
  ChildProcess window(
      {"/usr/bin/env", "-u", "XDG_RUNTIME_DIR", "-u", "PULSE_RUNTIME_PATH", "HOME=" + home.string(),
       "TMPDIR=" + temporary.string(), VORNASK_WINDOW_BINARY},
      run_directory_.path(),
      {"DISPLAY=" + xvfb_->display(), "SDL_AUDIODRIVER=pulseaudio", SanitizerOptions()});
  const std::string window_id = WaitForWindow();
  ASSERT_FALSE(window_id.empty()) << "no window titled VORNASK appeared\n" << window.Stderr();
  std::this_thread::sleep_for(milliseconds(500));  // the sound device tried by now
  std::vector<std::string> made;
  for (const auto& entry : fs::directory_iterator(temporary))
    made.push_back(entry.path().filename().string());
  ASSERT_EQ(made.size(), 1u) << "one folder of the window's own, not " << made.size();
  EXPECT_TRUE(made[0].starts_with("vornask-runtime-")) << made[0];
  EXPECT_EQ(fs::status(temporary / made[0]).permissions(), fs::perms::owner_all);
  switch (end.how) {
    case RuntimeCase::How::kClose:
      ASSERT_TRUE(testing_support::RequestWindowClose(xvfb_->display(), std::stoul(window_id)));
      break;
    case RuntimeCase::How::kSignal:
      window.Signal(SIGTERM);
      break;
    case RuntimeCase::How::kConnectionCut:
      Output("xdotool windowkill " + window_id);
      break;
  }
  EXPECT_EQ(window.WaitFor(milliseconds(20'000)), end.status) << window.Stderr();
  EXPECT_TRUE(fs::is_empty(temporary))
      << "left in TMPDIR: " << fs::directory_iterator(temporary)->path();
  EXPECT_FALSE(fs::exists(home / ".config" / "pulse")) << "libpulse wrote into the home folder";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WindowRuntimeFolderTest,
    ::testing::Values(RuntimeCase{"Close", RuntimeCase::How::kClose, 0},
                      RuntimeCase{"Terminate", RuntimeCase::How::kSignal, 143},
                      RuntimeCase{"ConnectionCut", RuntimeCase::How::kConnectionCut, 1}),
    [](const ::testing::TestParamInfo<RuntimeCase>& end) { return std::string(end.param.name); });

struct EndCase {
  const char* name;
  bool paused_first;
  enum class How { kClose, kDestroy, kSignal, kKillClient } how;
  int signal_number;
  int status;
  const char* own_line = nullptr;  // a line of its own beside the two every case has
};

void PrintTo(const EndCase& end_case, std::ostream* out) {
  *out << end_case.name;
}

class WindowEndTest : public WindowEndToEndTest, public ::testing::WithParamInterface<EndCase> {};

// Here without any sound device, which costs one line; the missing NFO costs another, and
// nothing else is said: no X error when the window was destroyed under the program's hands, and
// one line when the X server cut the program off (xkill and its kin).
TEST_P(WindowEndTest, EndsWithItsStatusAndNoMoreThanItsLines) {
  const EndCase& end = GetParam();
  auto window = StartWindow({}, {}, "no-such-driver");
  const std::string window_id = WaitForWindow();
  ASSERT_FALSE(window_id.empty()) << "no window titled VORNASK appeared\n" << window->Stderr();
  std::this_thread::sleep_for(milliseconds(1500));
  ASSERT_TRUE(window->running()) << "the program ended by itself\n" << window->Stderr();
  if (end.paused_first) {
    Type(window_id, "alt+Pause");
    ASSERT_TRUE(WaitForTitle(window_id, "VORNASK (paused)"));
  }
  switch (end.how) {
    case EndCase::How::kClose:
      ASSERT_TRUE(testing_support::RequestWindowClose(xvfb_->display(), std::stoul(window_id)));
      break;
    case EndCase::How::kDestroy:
      ASSERT_TRUE(
          testing_support::DestroyWindowFromOutside(xvfb_->display(), std::stoul(window_id)));
      break;
    case EndCase::How::kSignal:
      window->Signal(end.signal_number);
      break;
    case EndCase::How::kKillClient:
      Output("xdotool windowkill " + window_id);
      break;
  }
  EXPECT_EQ(window->WaitFor(milliseconds(20'000)), end.status) << window->Stderr();
  EXPECT_FALSE(window->ended_by_signal());
  const std::string errors = window->Stderr();
  EXPECT_EQ(CountLines(errors), end.own_line != nullptr ? 3 : 2) << errors;
  if (end.own_line != nullptr) {
    EXPECT_NE(errors.find(end.own_line), std::string::npos) << errors;
  }
  EXPECT_NE(errors.find("no sound device"), std::string::npos) << errors;
  EXPECT_NE(errors.find("running silently"), std::string::npos) << errors;
  EXPECT_NE(errors.find("NFO screen will be skipped"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WindowEndTest,
    ::testing::Values(EndCase{"Close", false, EndCase::How::kClose, 0, 0},
                      EndCase{"Destroy", false, EndCase::How::kDestroy, 0, 0},
                      EndCase{"DestroyWhilePaused", true, EndCase::How::kDestroy, 0, 0},
                      EndCase{"Interrupt", false, EndCase::How::kSignal, SIGINT, 130},
                      EndCase{"TerminateWhilePaused", true, EndCase::How::kSignal, SIGTERM, 143},
                      EndCase{"ConnectionCut", false, EndCase::How::kKillClient, 0, 1,
                              "lost the connection to the display"}),
    [](const ::testing::TestParamInfo<EndCase>& end) { return std::string(end.param.name); });

}  // namespace
