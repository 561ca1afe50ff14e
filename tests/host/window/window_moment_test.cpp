// SPDX-License-Identifier: GPL-2.0-or-later
// Moving through a run in the window: started at a moment (--at), a key, a seek back over it (a
// new branch), another key, a pause and frame steps; then the moment line, run as the recorder's
// command it is, makes the very file the window's screenshot of that moment is. None of the
// moving keys reaches the PC: the line holds only the viewer's own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/host/window/child_process.h"
#include "tests/host/window/window_close_request.h"
#include "tests/host/window/window_under_xvfb.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing_support::ChildProcess;
using testing_support::Contents;
using testing_support::Output;

class WindowMomentTest : public testing_support::WindowUnderXvfb {};

std::string LastLine(const std::string& text) {
  const std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST_F(WindowMomentTest, TheMomentLineMakesTheWindowsScreenshotOfThatMoment) {
  auto window = StartWindow({"--at", "5"});
  const std::string window_id = WaitForWindow();
  ASSERT_FALSE(window_id.empty()) << "no window titled VORNASK appeared\n" << window->Stderr();
  std::this_thread::sleep_for(milliseconds(1500));
  Type(window_id, "x");  // ends the intro; 5 s back drops it again
  std::this_thread::sleep_for(milliseconds(1000));
  Type(window_id, "super+Left");
  std::this_thread::sleep_for(milliseconds(800));
  Type(window_id, "y");  // the key of the new branch, which stays
  std::this_thread::sleep_for(milliseconds(600));
  Type(window_id, "super+period super+period super+comma");  // paused by the first
  ASSERT_TRUE(WaitForTitle(window_id, "VORNASK (paused)")) << Title(window_id);
  Type(window_id, "super+F5");
  ASSERT_TRUE(WaitFor([&] { return window->Stdout().find('\n') != std::string::npos; }))
      << window->Stderr();
  Type(window_id, "ctrl+F5");
  ASSERT_TRUE(WaitFor([&] { return window->Stderr().find("screenshot ") != std::string::npos; }))
      << window->Stderr();

  const std::string line = LastLine(window->Stdout());
  SCOPED_TRACE(line);
  EXPECT_EQ(line.find("x:"), std::string::npos) << "the key dropped by the seek back is kept";
  EXPECT_NE(line.find(":+y,"), std::string::npos) << "the new branch's key is missing";
  for (const char* moving : {"gui", "left", "period", "comma", "f5"})
    EXPECT_EQ(line.find(moving), std::string::npos) << "a moving key reached the PC: " << moving;
  const std::size_t shot_at = line.find(" --shot ");
  ASSERT_NE(shot_at, std::string::npos);
  const std::string moment = line.substr(shot_at + 8, line.find(' ', shot_at + 8) - (shot_at + 8));
  const std::string screenshot = "vornask-" + moment + "-960x720.png";
  EXPECT_NE(window->Stderr().find("screenshot " + screenshot), std::string::npos)
      << window->Stderr();

  // The line as a user would paste it into a shell, the recorder found on the PATH.
  const std::string recorder_folder = fs::path(VORNASK_RECORDER_BINARY).parent_path().string();
  int status = 0;
  const std::string output =
      testing_support::RunCommand("cd '" + scratch_.path().string() + "' && PATH='" +
                                      recorder_folder + "':\"$PATH\" " + line + " 2>&1",
                                  &status);
  EXPECT_EQ(status, 124) << output;
  const std::string shown = Contents(run_directory_.path() / screenshot);
  ASSERT_FALSE(shown.empty()) << screenshot;
  EXPECT_TRUE(shown == Contents(scratch_.path() / "record" / ("shot-" + moment + "-960x720.png")))
      << "the recorder's shot of " << moment << " is not the window's screenshot";
  EXPECT_TRUE(window->running()) << window->Stderr();
}

// A far moment is reached a stretch at a time: the window answers on the way, and a close ends
// it at once.
TEST_F(WindowMomentTest, OnTheWayToAFarMomentTheWindowStillCloses) {
  auto window = StartWindow({"--at", "100000"});
  const std::string window_id = WaitForWindow();
  ASSERT_FALSE(window_id.empty()) << "no window titled VORNASK appeared\n" << window->Stderr();
  std::this_thread::sleep_for(milliseconds(1000));
  ASSERT_TRUE(window->running()) << window->Stderr();
  ASSERT_TRUE(testing_support::RequestWindowClose(xvfb_->display(), std::stoul(window_id)));
  EXPECT_EQ(window->WaitFor(milliseconds(5'000)), 0) << window->Stderr();
}

}  // namespace
