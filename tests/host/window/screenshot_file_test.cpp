// Screenshot names: the next free number, and never a file that is already there.
#include "host/window/screenshot_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ScreenshotFileTest : public ::testing::Test {
 protected:
  ScreenshotFileTest() {
    std::string pattern = (fs::temp_directory_path() / "vornask-shots-XXXXXX").string();
    directory_ = mkdtemp(pattern.data());
  }
  ~ScreenshotFileTest() override { fs::remove_all(directory_); }

  std::string Contents(const std::string& name) {
    std::ifstream in(directory_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Create(const std::string& name, const std::string& contents) {
    std::ofstream(directory_ / name, std::ios::binary) << contents;
  }

  fs::path directory_;
  const std::vector<std::uint32_t> pixels_ = {0x00FF0000, 0x0000FF00, 0x000000FF,
                                              0x00FFFFFF, 0x00000000, 0x00808080};
};

TEST_F(ScreenshotFileTest, NumbersFromOneAndSkipsEveryTakenName) {
  Create("vornask-0002.png", "someone else's");
  fs::create_directory(directory_ / "vornask-0003.png");
  window::ScreenshotFiles shots(directory_);
  std::string error;
  EXPECT_EQ(shots.Save(3, 2, pixels_, &error), "vornask-0001.png") << error;
  EXPECT_EQ(shots.Save(3, 2, pixels_, &error), "vornask-0004.png") << error;
  // A name taken since the last look is skipped too.
  Create("vornask-0005.png", "made meanwhile");
  EXPECT_EQ(shots.Save(3, 2, pixels_, &error), "vornask-0006.png") << error;

  EXPECT_EQ(Contents("vornask-0002.png"), "someone else's");
  EXPECT_EQ(Contents("vornask-0005.png"), "made meanwhile");
  const std::string png = Contents("vornask-0001.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(ScreenshotFileTest, FailsWithAReasonAndLeavesNothing) {
  std::string error;
  window::ScreenshotFiles no_picture(directory_);
  EXPECT_FALSE(no_picture.Save(0, 0, {}, &error));
  EXPECT_FALSE(error.empty());

  window::ScreenshotFiles nowhere(directory_ / "missing");
  error.clear();
  EXPECT_FALSE(nowhere.Save(3, 2, pixels_, &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_empty(directory_));
}

}  // namespace
