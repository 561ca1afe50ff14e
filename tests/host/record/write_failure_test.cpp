// SPDX-License-Identifier: GPL-2.0-or-later
// Writes that fail partway, through a file size limit as a full disk would make them fail: each
// kind of output stops the run at once with status 3 and a message naming the file and the
// reason, and leaves only whole files: a WAV whose header counts what it holds, whole PNGs,
// whole lines of log, no dump folder, video or sheet at all, nothing in the scratch folder.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "tests/host/record/png_reader.h"
#include "tests/host/record/test_scratch.h"
#include "tests/host/record/tool_run.h"

namespace record_test {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// Every file under `folder`, by its path below it.
std::set<std::string> FilesUnder(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (!entry.is_directory()) names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

double MachineSeconds(const std::string& closing) {
  const std::size_t at = closing.find(" s machine time");
  if (at == std::string::npos) return -1;
  return std::stod(closing.substr(closing.rfind(' ', at - 1)));
}

struct FailureCase {
  std::string name;
  std::vector<std::string> arguments;  // paths below the case's folder
  std::uint64_t limit;                 // bytes a file may hold
  std::string message;                 // what stderr must say; CASE is the case's folder
  bool at_once;                        // false for the sheet, which is written at the end
  bool needs_ffmpeg;
  // What must be left: the files under the case's folder, each checked by `whole`.
  std::set<std::string> left;
  std::function<void(const fs::path& file)> whole;
};

TEST(WriteFailureTest, EachOutputStopsTheRunAtOnceWithItsReasonAndLeavesOnlyWholeFiles) {
  TestScratch scratch;
  const bool have_ffmpeg = HaveFfmpeg(scratch.path());
  const auto whole_png = [](const fs::path& file) {
    EXPECT_TRUE(ReadRgbPng(file)) << file << " is not a whole PNG";
  };
  const std::vector<FailureCase> cases = {
      {"wav",
       {"--wav", "run.wav"},
       128 * 1024,
       "cannot write CASE/run.wav: File too large (kept as a WAV of its first ",
       true,
       false,
       {"run.wav"},
       [](const fs::path& file) {
         const std::string bytes = Contents(file);
         ASSERT_GE(bytes.size(), 80u);
         EXPECT_EQ(bytes.substr(0, 4), "RIFF");
         EXPECT_EQ(LittleEndian32(bytes, 4), bytes.size() - 8);
         EXPECT_EQ(LittleEndian32(bytes, 76), bytes.size() - 80);
         // The whole blocks of samples that went in before the limit.
         EXPECT_GT(bytes.size(), 64u * 1024);
         EXPECT_LE(bytes.size(), 128u * 1024);
       }},
      // The first frame's shot fits, its window-sized picture does not.
      {"shots",
       {"--shot", "1,2,3", "--shot-size", "960x720", "--out", "shots"},
       8 * 1024,
       "cannot write CASE/shots/shot-1-960x720.png: File too large",
       true,
       false,
       {"shots/shot-1.png"},
       whole_png},
      {"dumps",
       {"--dump", "1,2", "--out", "dumps"},
       16 * 1024,
       "cannot write CASE/dumps/dump-1/window.bin: File too large",
       true,
       false,
       {},
       nullptr},
      {"log",
       {"--log", "run.log"},
       16 * 1024,
       "cannot write CASE/run.log: File too large (cut after its last whole line)",
       true,
       false,
       {"run.log"},
       [](const fs::path& file) {
         const std::string text = Contents(file);
         ASSERT_FALSE(text.empty());
         EXPECT_LE(text.size(), 16u * 1024);
         EXPECT_EQ(text.back(), '\n');
       }},
      {"video",
       {"--video", "run.mp4"},
       256 * 1024,
       "cannot make the video: ffmpeg failed (exit status 1): ",
       true,
       true,
       {},
       nullptr},
      {"sheet",
       {"--sheet", "sheet.png", "--sheet-every", "1"},
       16 * 1024,
       "cannot write CASE/sheet.png: File too large",
       false,
       false,
       {},
       nullptr},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_ffmpeg && !have_ffmpeg) continue;
    const fs::path folder = scratch / c.name;
    const fs::path tmp = scratch / ("tmp-" + c.name);
    fs::create_directories(folder);
    fs::create_directories(tmp);
    std::vector<std::string> arguments = {RecorderPath().string(), "--until", "30"};
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
      const bool path =
          i > 0 && (c.arguments[i - 1] == "--wav" || c.arguments[i - 1] == "--log" ||
                    c.arguments[i - 1] == "--out" || c.arguments[i - 1] == "--video" ||
                    c.arguments[i - 1] == "--sheet");
      arguments.push_back(path ? (folder / c.arguments[i]).string() : c.arguments[i]);
    }
    const ToolRun run =
        RunToolWithFileSizeLimit(arguments, scratch.path(), c.limit, {{"TMPDIR", tmp.string()}});
    EXPECT_EQ(run.exit_status, 3) << run.standard_error;
    std::string message = c.message;
    if (const auto at = message.find("CASE"); at != std::string::npos)
      message.replace(at, 4, folder.string());
    EXPECT_NE(run.standard_error.find(message), std::string::npos) << run.standard_error;
    // ffmpeg's own reason, from its messages kept in memory.
    if (c.name == "video") {
      EXPECT_NE(run.standard_error.find("File too large"), std::string::npos) << run.standard_error;
    }
    // The closing line tells the status; the run stopped soon after the limit was met.
    EXPECT_NE(run.standard_output.find("(status 3)"), std::string::npos) << run.standard_output;
    const double seconds = MachineSeconds(run.standard_output);
    if (c.at_once) {
      EXPECT_GT(seconds, 0) << run.standard_output;
      EXPECT_LT(seconds, 10) << run.standard_output;
    } else {
      EXPECT_NEAR(seconds, 30, 0.01) << run.standard_output;
    }
    EXPECT_EQ(FilesUnder(folder), c.left);
    for (const std::string& name : c.left)
      if (c.whole) c.whole(folder / name);
    EXPECT_TRUE(fs::is_empty(tmp));
  }
}

}  // namespace
}  // namespace record_test
