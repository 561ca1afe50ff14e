// SPDX-License-Identifier: GPL-2.0-or-later
// The window on an X server without a window manager: Alt+Enter covers the screen and goes back,
// and what it shows at each size is the recorder's rendering of the same frame at that size;
// Alt+Pause presses that come together each count.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/window/child_process.h"
#include "tests/host/window/window_picture.h"
#include "tests/host/window/window_under_xvfb.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing_support::ChildProcess;
using testing_support::Contents;
using testing_support::Output;
using testing_support::RgbImage;

constexpr int kFramesLooked = 100;  // the power-on screen and the intro's first frames

class BareXServerTest : public testing_support::WindowUnderXvfb {
 protected:
  // Starts the window; its X id, or empty.
  std::string StartWindowAndFind() {
    window_ = StartWindow();
    return WaitForWindow();
  }

  std::unique_ptr<ChildProcess> window_;
};

// The recorder's renderings of the first frames at a size, each distinct one once, of a run in
// `folder` (whose name the prompt on the screen shows).
std::vector<RgbImage> RenderedFrames(const fs::path& scratch, const fs::path& folder, int width,
                                     int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const fs::path out = scratch / size;
  std::string frames;
  for (int frame = 1; frame <= kFramesLooked; ++frame) {
    frames += frame > 1 ? ",f" : "f";
    frames += std::to_string(frame);
  }
  ChildProcess recorder({VORNASK_RECORDER_BINARY, "--shot", frames, "--shot-size", size, "--until",
                         "3", "--out", out.string(), "--dir", folder.string()},
                        scratch);
  EXPECT_EQ(recorder.WaitFor(milliseconds(120'000)), 124) << recorder.Stderr();
  std::map<std::string, bool> seen;
  std::vector<RgbImage> rendered;
  for (int frame = 1; frame <= kFramesLooked; ++frame) {
    const fs::path path = out / ("shot-f" + std::to_string(frame) + "-" + size + ".png");
    if (seen[Contents(path)]) continue;
    seen[Contents(path)] = true;
    if (auto image = testing_support::ReadPicture(path, scratch / "r.ppm")) {
      rendered.push_back(std::move(*image));
    }
  }
  return rendered;
}

// The least share of pixels by which the window differs from any of the renderings.
double LeastDifference(const RgbImage& window, const std::vector<RgbImage>& rendered) {
  double least = 1;
  for (const RgbImage& image : rendered)
    least = std::min(least, testing_support::DifferingShare(window, image));
  return least;
}

TEST_F(BareXServerTest, AltEnterCoversTheScreenAndBackWithTheRecordersPictureAtEachSize) {
  const auto full =
      RenderedFrames(scratch_.path(), run_directory_.path(), kScreenWidth, kScreenHeight);
  const auto windowed = RenderedFrames(scratch_.path(), run_directory_.path(), 960, 720);
  ASSERT_FALSE(full.empty());
  ASSERT_FALSE(windowed.empty());
  ASSERT_TRUE(Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") == std::string::npos)
      << "a window manager runs";

  const std::string id = StartWindowAndFind();
  ASSERT_FALSE(id.empty()) << window_->Stderr();
  // Held at one of its first frames: the keys wait in the server while the window is stopped.
  window_->Signal(SIGSTOP);
  Output("xdotool windowfocus --sync " + id + " key alt+Pause");
  window_->Signal(SIGCONT);
  ASSERT_TRUE(WaitFor([&] { return Title(id) == "VORNASK (paused)"; })) << Title(id);

  struct Step {
    std::string size;
    const std::vector<RgbImage>* rendered;
  };
  const Step steps[] = {{"1024x768", &full}, {"960x720", &windowed}, {"1024x768", &full}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.size);
    Output("xdotool key alt+Return");
    ASSERT_TRUE(WaitFor([&] { return WindowSize(id) == step.size; })) << WindowSize(id);
    // The paused window redraws at its new size within its next look at its events.
    double least = 1;
    for (int look = 0; look < 40 && least > 0; ++look) {
      std::this_thread::sleep_for(milliseconds(50));
      if (const auto capture = testing_support::CaptureWindow(id, scratch_.path() / "window.ppm"))
        least = LeastDifference(*capture, *step.rendered);
    }
    EXPECT_EQ(least, 0) << "the window's picture is not the recorder's rendering at " << step.size;
  }
  EXPECT_TRUE(window_->running()) << window_->Stderr();
}

TEST_F(BareXServerTest, AltPausePressesThatComeTogetherEachToggle) {
  const std::string id = StartWindowAndFind();
  ASSERT_FALSE(id.empty()) << window_->Stderr();
  Output("xdotool windowfocus --sync " + id);
  const struct {
    int presses;
    std::string title;
  } cases[] = {{2, "VORNASK"}, {3, "VORNASK (paused)"}, {1, "VORNASK"}, {4, "VORNASK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.presses) + " presses");
    std::string keys;
    for (int press = 0; press < c.presses; ++press) keys += " alt+Pause";
    Output("xdotool key --delay 0" + keys);
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_EQ(Title(id), c.title);
  }
  EXPECT_TRUE(window_->running()) << window_->Stderr();
}

}  // namespace
