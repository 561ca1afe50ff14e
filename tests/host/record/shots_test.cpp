// SPDX-License-Identifier: GPL-2.0-or-later
// Shots as the recorder writes them: the raw frame with its 4:3 pixel shape, the indexed form of
// any mode, the rendered form as the window shows it, the screen the program leaves at its end;
// and a lossless video whose frames decode to exactly the rendered shots.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include "host/record/picture/frame_scaling.h"
#include "tests/host/record/png_reader.h"
#include "tests/host/record/synthetic_run.h"
#include "tests/host/record/test_scratch.h"
#include "tests/host/record/tool_run.h"
#include "tests/host/record/video_probe.h"

namespace record_test {
namespace {

namespace fs = std::filesystem;

struct PngFacts {
  bool indexed = false;
  std::uint32_t x_per_unit = 0;  // pHYs, 0 without
  std::uint32_t y_per_unit = 0;
};

PngFacts ReadFacts(const fs::path& path) {
  PngFacts facts;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return facts;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_read_info(png, info);
    facts.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    int unit = 0;
    png_get_pHYs(png, info, &facts.x_per_unit, &facts.y_per_unit, &unit);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return facts;
}

// How many pixels of rows [top, bottom) are not black.
int LitPixels(const RgbImage& image, int top, int bottom) {
  int lit = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < image.width; ++x) lit += image.Pixel(x, y) != 0;
  }
  return lit;
}

TEST(ShotsTest, RawIndexedAndRenderedShotsOfTextAndGraphicsFrames) {
  TestScratch scratch;
  const ToolRun run =
      RunTool({RecorderPath().string(), "--shot", "0.5,3", "--shot-indexed", "--shot-size",
               "800x480", "--until", "4", "--out", (scratch / "out").string()},
              scratch.path());
  ASSERT_EQ(run.exit_status, 124) << run.standard_error;
  struct Case {
    std::string label;
    int width, height;
    std::uint32_t x_per_unit, y_per_unit;
  };
  // The start-up screen in text mode, the intro in its 256 x 256 mode.
  for (const Case& c : {Case{"0.5", 720, 400, 27, 20}, Case{"3", 512, 512, 3, 4}}) {
    SCOPED_TRACE(c.label);
    const fs::path raw_path = scratch / "out" / ("shot-" + c.label + ".png");
    const fs::path indexed_path = scratch / "out" / ("shot-" + c.label + "-indexed.png");
    const auto raw = ReadRgbPng(raw_path);
    const auto indexed = ReadRgbPng(indexed_path);
    ASSERT_TRUE(raw && indexed);
    EXPECT_EQ(raw->width, c.width);
    EXPECT_EQ(raw->height, c.height);
    // The indexed shot is the same picture.
    EXPECT_EQ(indexed->width, raw->width);
    EXPECT_EQ(indexed->rgb, raw->rgb);
    for (const fs::path& path : {raw_path, indexed_path}) {
      const PngFacts facts = ReadFacts(path);
      EXPECT_EQ(facts.indexed, path == indexed_path);
      EXPECT_EQ(facts.x_per_unit, c.x_per_unit);
      EXPECT_EQ(facts.y_per_unit, c.y_per_unit);
    }
    // The rendered shot: the frame at 640 x 480 between black bars 80 pixels wide.
    const auto rendered = ReadRgbPng(scratch / "out" / ("shot-" + c.label + "-800x480.png"));
    ASSERT_TRUE(rendered);
    EXPECT_EQ(rendered->width, 800);
    EXPECT_EQ(rendered->height, 480);
    pc::Frame frame;
    frame.width = raw->width;
    frame.height = raw->height;
    for (int y = 0; y < raw->height; ++y) {
      for (int x = 0; x < raw->width; ++x) frame.pixels.push_back(raw->Pixel(x, y));
    }
    const std::vector<std::uint32_t> expected = record::RenderAsWindow(frame, 800, 480);
    int different = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 800; ++x) different += rendered->Pixel(x, y) != expected[y * 800 + x];
    }
    EXPECT_EQ(different, 0);
    for (int y = 0; y < 480; ++y) {
      ASSERT_EQ(rendered->Pixel(79, y), 0u);
      ASSERT_EQ(rendered->Pixel(720, y), 0u);
    }
  }
}

TEST(ShotsTest, TheEndShotOfAnEgaShowsTheRefusalThatTheProgramLeftOnScreen) {
  TestScratch scratch;
  const ToolRun run = RunTool({RecorderPath().string(), "--machine", "ega", "--shot", "end",
                               "--out", (scratch / "out").string()},
                              scratch.path());
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const auto shot = ReadRgbPng(scratch / "out" / "shot-end.png");
  ASSERT_TRUE(shot);
  // The prompt on row 0, the empty line, the refusal on row 2 (scan lines 32-47).
  EXPECT_GT(LitPixels(*shot, 0, 16), 100);
  EXPECT_EQ(LitPixels(*shot, 16, 32), 0);
  EXPECT_GT(LitPixels(*shot, 32, 48), 300);
}

TEST(ShotsTest, LosslessVideoFramesAreTheRenderedShotsByteForByte) {
  TestScratch scratch;
  if (!HaveFfmpeg(scratch.path())) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  SyntheticScript script;
  script.text_mode_from_ps = pc::Milliseconds(1'000);
  script.length_ps = 2 * pc::kPicosecondsPerSecond;
  script.marks_ps = {pc::Milliseconds(1'500)};
  record::RecordingOptions options;
  options.video.path = scratch / "run.mkv";
  options.video.width = 640;
  options.video.height = 480;
  options.video.lossless = true;
  options.shot_width = 640;
  options.shot_height = 480;
  options.out_directory = scratch / "out";
  // In the plasma band, in text mode, and where the bar is lit; each away from a frame's end.
  options.shots = *host::ParseMoments("0.5,1.25,1.55", true, nullptr);
  const SyntheticOutcome outcome = RecordSyntheticRun(script, options);
  for (const std::string& error : outcome.result.errors) ADD_FAILURE() << error;
  const VideoProbe video(scratch / "run.mkv", scratch.path());
  EXPECT_EQ(video.Probe({"-show_entries", "stream=codec_name,pix_fmt", "-of", "csv=p=0"}),
            "h264,gbrp\nflac\n");
  for (const char* at : {"0.5", "1.25", "1.55"}) {
    SCOPED_TRACE(at);
    const auto shot = ReadRgbPng(scratch / "out" / ("shot-" + std::string(at) + "-640x480.png"));
    const auto decoded = video.FrameAt(std::stod(at));
    ASSERT_TRUE(shot && decoded);
    EXPECT_EQ(decoded->width, 640);
    EXPECT_TRUE(decoded->rgb == shot->rgb);
    EXPECT_GT(DistinctColours(*shot, 0, 1), 2u);
  }
}

}  // namespace
}  // namespace record_test
