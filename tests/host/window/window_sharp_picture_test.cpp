// SPDX-License-Identifier: GPL-2.0-or-later
// The window's picture as a viewer sees it, under Xvfb: at the default size and at another, the
// same character gives the same light wherever it stands on the text screen, and as much light as
// its dots give scaled to the window (nearest-neighbour scaling fails both: a dot there is one
// or two pixels wide by where it lies). And the window carries the program's icon.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/common/picture_placement.h"
#include "tests/host/window/child_process.h"
#include "tests/host/window/window_picture.h"
#include "tests/host/window/window_under_xvfb.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing_support::ChildProcess;
using testing_support::Output;
using testing_support::RgbImage;

constexpr int kCellWidth = 9;  // the text mode's dots a character cell, across and down
constexpr int kCellHeight = 16;

double Light(std::uint32_t pixel) {
  return static_cast<double>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
}

double LightIn(const RgbImage& image, int x0, int y0, int x1, int y1) {
  double light = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      light += Light(image.pixels[static_cast<std::size_t>(y) * image.width + x]);
  return light;
}

struct Cell {
  int column = 0;
  int row = 0;
  double light = 0;  // in the frame, at dot size
};

// The frame's lit character cells whose top and bottom scan lines are dark (letters, not rules
// or the cursor), grouped by their dots: the same character in each group.
std::map<std::vector<std::uint32_t>, std::vector<Cell>> CharacterCells(const RgbImage& frame) {
  std::map<std::vector<std::uint32_t>, std::vector<Cell>> groups;
  for (int row = 0; row < frame.height / kCellHeight; ++row) {
    for (int column = 0; column < frame.width / kCellWidth; ++column) {
      std::vector<std::uint32_t> dots;
      bool edge_lit = false;
      for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
          const std::uint32_t dot =
              frame.pixels[static_cast<std::size_t>(row * kCellHeight + y) * frame.width +
                           column * kCellWidth + x];
          dots.push_back(dot);
          if ((y == 0 || y == kCellHeight - 1) && dot != 0) edge_lit = true;
        }
      }
      const double light = LightIn(frame, column * kCellWidth, row * kCellHeight,
                                   (column + 1) * kCellWidth, (row + 1) * kCellHeight);
      if (light > 0 && !edge_lit) groups[dots].push_back({column, row, light});
    }
  }
  return groups;
}

// The cell's light in the window: across, the sizes tested put cell edges on pixel edges; down,
// a cell's blended edge pixels are shared only with its neighbours' dark edge lines.
double CellLightInWindow(const RgbImage& window, const host::PictureRect& place,
                         const RgbImage& frame, const Cell& cell) {
  const int x0 = place.x + cell.column * kCellWidth * place.width / frame.width;
  const int x1 = place.x + (cell.column + 1) * kCellWidth * place.width / frame.width;
  const int y0 = place.y + cell.row * kCellHeight * place.height / frame.height;
  const int y1 =
      place.y + ((cell.row + 1) * kCellHeight * place.height + frame.height - 1) / frame.height;
  return LightIn(window, x0, y0, x1, y1);
}

class WindowSharpPictureTest : public testing_support::WindowUnderXvfb,
                               public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(WindowSharpPictureTest, SameCharacterSameLightAndLightConserved) {
  const auto [width, height] = GetParam();
  // The credit line's frame, as the recorder shows the same machine.
  ChildProcess recorder({VORNASK_RECORDER_BINARY, "--shot", "0.5", "--until", "0.6", "--out",
                         scratch_.path().string()},
                        run_directory_.path());
  ASSERT_EQ(recorder.WaitFor(milliseconds(60'000)), 124) << recorder.Stderr();
  const auto frame =
      testing_support::ReadPicture(scratch_.path() / "shot-0.5.png", scratch_.path() / "f.ppm");
  ASSERT_TRUE(frame);
  const auto groups = CharacterCells(*frame);
  int repeated = 0;
  for (const auto& [dots, cells] : groups) repeated += cells.size() > 1;
  ASSERT_GE(repeated, 3) << "the credit line should repeat several characters";

  const auto window_process = StartWindow();
  ChildProcess& window = *window_process;
  const std::string window_id = WaitForWindow();
  ASSERT_FALSE(window_id.empty()) << window.Stderr();
  EXPECT_NE(Output("xprop -id " + window_id + " _NET_WM_ICON").find("Icon (64 x 64)"),
            std::string::npos)
      << "the window shows no icon";
  if (width != 960)
    Output("xdotool windowsize " + window_id + " " + std::to_string(width) + " " +
           std::to_string(height));

  // Looks with the program held still until one shows the credit line's frame at the size: as
  // much light as the frame's, scaled (the fade that follows dims it). The cursor's blink is
  // within the margin.
  const host::PictureRect place = host::PlaceFourByThree(width, height);
  const double magnification = static_cast<double>(place.width) * place.height /
                               (static_cast<double>(frame->width) * frame->height);
  const double frame_light = LightIn(*frame, 0, 0, frame->width, frame->height) * magnification;
  std::optional<RgbImage> shown;
  std::string last_seen = "nothing";
  for (int look = 0; look < 200 && !shown && window.running(); ++look) {
    window.Signal(SIGSTOP);
    std::this_thread::sleep_for(milliseconds(20));
    auto capture = testing_support::CaptureWindow(window_id, scratch_.path() / "window.ppm");
    if (capture) {
      const double light = LightIn(*capture, 0, 0, capture->width, capture->height);
      last_seen = std::to_string(capture->width) + "x" + std::to_string(capture->height) +
                  " with " + std::to_string(light / frame_light * 100) + " % of the light";
      if (capture->width == width && capture->height == height &&
          std::abs(light - frame_light) < frame_light * 0.02)
        shown = capture;
    }
    window.Signal(SIGCONT);
    if (!shown) std::this_thread::sleep_for(milliseconds(15));
  }
  ASSERT_TRUE(shown) << "the credit line's frame was not seen at " << width << "x" << height
                     << "; last " << last_seen;

  for (const auto& [dots, cells] : groups) {
    if (cells.size() < 2) continue;  // the blinking cursor among them
    const double first = CellLightInWindow(*shown, place, *frame, cells[0]);
    for (const Cell& cell : cells) {
      const double light = CellLightInWindow(*shown, place, *frame, cell);
      EXPECT_NEAR(light, cell.light * magnification, cell.light * magnification * 0.01)
          << "cell at column " << cell.column << ", row " << cell.row;
      EXPECT_NEAR(light, first, first * 0.01) << "cell at column " << cell.column << ", row "
                                              << cell.row << " against column " << cells[0].column;
    }
  }
}

// The default size (9 dots to 12 pixels across, 16 lines to 28.8 down) and a smaller one (9 to
// 10, 16 to 24).
INSTANTIATE_TEST_SUITE_P(Sizes, WindowSharpPictureTest,
                         ::testing::Values(std::pair{960, 720}, std::pair{800, 600}));

}  // namespace
