// SPDX-License-Identifier: GPL-2.0-or-later
// What every test of vornask in a window needs: a virtual X server of its own (skipped, saying
// why, without Xvfb), folders to run in and to put pictures in, the window started with SDL's
// dummy sound, and xdotool's looks at it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/window/child_process.h"
#include "tests/host/window/xvfb_server.h"

namespace testing_support {

// A new folder in the temporary directory, removed with all it holds.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A file's bytes; empty when it cannot be read.
std::string Contents(const std::filesystem::path& path);

// What a command printed on stdout when it succeeded; empty otherwise.
std::string Output(const std::string& command);

// The window's system libraries (Xlib, Mesa) are unloaded as SDL shuts down and leave blocks
// behind that a leak checker can no longer trace to them; in a sanitizer build, vornask is
// checked here for memory errors only. Its own code's leaks are the unit tests' to find.
std::string SanitizerOptions();

class WindowUnderXvfb : public ::testing::Test {
 protected:
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;

  // Starts Xvfb and points DISPLAY at it, for xdotool and import, which the test runs itself.
  void SetUp() override;
  void TearDown() override;

  // vornask in the run folder with `arguments`, on SDL's `audio_driver`, with `environment`
  // ("NAME=value") beside the display's.
  std::unique_ptr<ChildProcess> StartWindow(const std::vector<std::string>& arguments = {},
                                            const std::vector<std::string>& environment = {},
                                            const std::string& audio_driver = "dummy");
  // The window's X id once it is on the screen, or empty.
  std::string WaitForWindow();
  // The size of the window as the X server has it, "WIDTHxHEIGHT".
  std::string WindowSize(const std::string& window_id);
  std::string Title(const std::string& window_id);
  // True once `condition` holds, within five seconds.
  bool WaitFor(const std::function<bool()>& condition);
  bool WaitForTitle(const std::string& window_id, const std::string& title);
  // Focuses the window and types `keys` (xdotool's names) 50 ms apart.
  void Type(const std::string& window_id, const std::string& keys);

  std::unique_ptr<XvfbServer> xvfb_;
  TempDirectory run_directory_;  // the program's folder and the window's current directory
  TempDirectory scratch_;        // the test's own files
};

}  // namespace testing_support
