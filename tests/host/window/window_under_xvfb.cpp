// SPDX-License-Identifier: GPL-2.0-or-later
// The window tests' shared set-up.
#include "tests/host/window/window_under_xvfb.h"

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace testing_support {
namespace {

std::filesystem::path MakeTempDirectory() {
  // mkdtemp writes the name it chose over the six X's in this very string, so the string is the
  // result. On failure the path is empty, which SetUp checks and the destructor passes over.
  std::string pattern = (std::filesystem::temp_directory_path() / "vornask-window-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace

TempDirectory::TempDirectory() : path_(MakeTempDirectory()) {}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // The overload with an error code reports a failed removal there instead of throwing out of a
  // destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string Contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Output(const std::string& command) {
  int status = 0;
  std::string output = RunCommand(command, &status);
  return status == 0 ? output : std::string();
}

std::string SanitizerOptions() {
  const char* inherited = std::getenv("ASAN_OPTIONS");
  // Options are split at colons and a later one wins, so detect_leaks=0 goes last to override an
  // inherited setting.
  return std::string("ASAN_OPTIONS=") + (inherited ? std::string(inherited) + ":" : "") +
         "detect_leaks=0";
}

void WindowUnderXvfb::SetUp() {
  // The skip returns from SetUp with xvfb_ still null; TearDown runs all the same and so must not
  // use it.
  if (!XvfbServer::Available())
    GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it); the window is not tested";
  ASSERT_FALSE(run_directory_.path().empty() || scratch_.path().empty()) << "no temporary folder";
  xvfb_ = std::make_unique<XvfbServer>(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(xvfb_->ok()) << xvfb_->error();
  // Set in the test's own process, so that the commands it runs inherit it.
  setenv("DISPLAY", xvfb_->display().c_str(), 1);
}

void WindowUnderXvfb::TearDown() {
  unsetenv("DISPLAY");
}

std::unique_ptr<ChildProcess> WindowUnderXvfb::StartWindow(
    const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
    const std::string& audio_driver) {
  std::vector<std::string> all = {"DISPLAY=" + xvfb_->display(), "SDL_AUDIODRIVER=" + audio_driver,
                                  SanitizerOptions()};
  all.insert(all.end(), environment.begin(), environment.end());
  std::vector<std::string> command = {VORNASK_WINDOW_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return std::make_unique<ChildProcess>(command, run_directory_.path(), all);
}

std::string WindowUnderXvfb::WaitForWindow() {
  // The anchors match the whole title, so "VORNASK (paused)" is not found. The search blocks until
  // a window matches; after 30 seconds timeout ends it with a failing status, which Output turns
  // into an empty string.
  const std::string found =
      Output("timeout 30 xdotool search --sync --onlyvisible --name '^VORNASK$'");
  // Several matches come one to a line, and the first is kept.
  return found.substr(0, found.find('\n'));
}

std::string WindowUnderXvfb::WindowSize(const std::string& window_id) {
  const std::string geometry = Output("xdotool getwindowgeometry " + window_id);
  const std::size_t at = geometry.find("Geometry: ");
  if (at == std::string::npos) return {};
  // 10 is the length of "Geometry: "; a line "Geometry: 960x720" gives "960x720".
  const std::size_t start = at + 10;
  return geometry.substr(start, geometry.find('\n', start) - start);
}

std::string WindowUnderXvfb::Title(const std::string& window_id) {
  const std::string title = Output("xdotool getwindowname " + window_id);
  return title.substr(0, title.find('\n'));
}

bool WindowUnderXvfb::WaitFor(const std::function<bool()>& condition) {
  // 100 looks 50 ms apart make the five seconds; the time the condition itself takes comes on top.
  for (int look = 0; look < 100; ++look) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool WindowUnderXvfb::WaitForTitle(const std::string& window_id, const std::string& title) {
  return WaitFor([&] { return Title(window_id) == title; });
}

void WindowUnderXvfb::Type(const std::string& window_id, const std::string& keys) {
  // The keys stand unquoted so that the shell splits them at spaces: "super+period super+comma" is
  // two key presses. They go to whichever window has the focus, hence the wait for it first.
  Output("xdotool windowfocus --sync " + window_id + " key --delay 50 " + keys);
}

}  // namespace testing_support
