// SPDX-License-Identifier: GPL-2.0-or-later
// WAV files: past what RIFF can count the header becomes RF64, which readers take; a file that
// cannot be made gives its reason.
#include "host/common/wav_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/host/record/test_scratch.h"
#include "tests/host/record/tool_run.h"

namespace record_test {
namespace {

namespace fs = std::filesystem;

// Writes the same 10,000 samples through a WavWriter twice, once under the ordinary size limit and
// once under a tiny one, then checks header fields at fixed offsets. Contents loads the finished
// file and LittleEndian decodes fields from it, so the file is read only after Close. Where
// ffprobe is installed, it has to agree on format, rate and length. A second test covers an Open
// that fails.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Goes from the highest byte down, so the bytes 20 4E 00 00 give 0x4E20 = 20,000. The cast to
// uint8_t keeps a char of 0x80 or more from being sign-extended over the bits above it.
std::uint64_t LittleEndian(const std::string& bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

TEST(WavFileTest, PastWhatRiffCountsTheHeaderBecomesRf64AndReadersTakeIt) {
  TestScratch scratch;
  const std::vector<std::int16_t> samples(10'000, 1234);
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "RF64" : "RIFF");
    const fs::path path = scratch / (large ? "large.wav" : "small.wav");
    // A RIFF limit below the file's size stands in for 4 GiB.
    audio::WavWriter writer(large ? 10'000 : 0xFFFFFFFF);
    std::string error;
    ASSERT_TRUE(writer.Open(path, 49'716, &error)) << error;
    writer.Append(samples);
    ASSERT_TRUE(writer.Close(&error)) << error;
    const std::string bytes = Contents(path);
    // The header takes 80 bytes in both forms, as JUNK fills the room that ds64 needs; 10,000
    // samples of 2 bytes follow.
    ASSERT_EQ(bytes.size(), 80u + 20'000);
    EXPECT_EQ(bytes.substr(0, 4), large ? "RF64" : "RIFF");
    EXPECT_EQ(bytes.substr(12, 4), large ? "ds64" : "JUNK");
    if (large) {
      // All ones in a 32-bit size field sends the reader to the 64-bit sizes in ds64.
      EXPECT_EQ(LittleEndian(bytes, 4, 4), 0xFFFFFFFFu);
      EXPECT_EQ(LittleEndian(bytes, 20, 8), bytes.size() - 8);  // the RIFF size
      EXPECT_EQ(LittleEndian(bytes, 28, 8), 20'000u);           // the data size
      EXPECT_EQ(LittleEndian(bytes, 36, 8), 10'000u);           // the sample count
      EXPECT_EQ(LittleEndian(bytes, 76, 4), 0xFFFFFFFFu);
    } else {
      EXPECT_EQ(LittleEndian(bytes, 4, 4), bytes.size() - 8);
      EXPECT_EQ(LittleEndian(bytes, 76, 4), 20'000u);
    }
    if (HaveFfmpeg(scratch.path())) {
      const ToolRun probe =
          RunTool({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
                   "stream=codec_name,sample_rate,duration_ts", "-of", "csv=p=0", path.string()},
                  scratch.path());
      EXPECT_EQ(probe.standard_output, "pcm_s16le,49716,10000\n") << probe.standard_error;
    }
  }
}

TEST(WavFileTest, AFileThatCannotBeMadeGivesItsReason) {
  audio::WavWriter writer;
  std::string error;
  EXPECT_FALSE(writer.Open("/nonexistent-folder/run.wav", 49'716, &error));
  EXPECT_EQ(error, "cannot create /nonexistent-folder/run.wav: No such file or directory");
}

}  // namespace
}  // namespace record_test
