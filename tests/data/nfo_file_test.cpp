// SPDX-License-Identifier: GPL-2.0-or-later
// Holds the committed VORNASK.NFO to what the viewer shows and to its source: the line count the
// scroll script shows, lines that fit a row, CR LF line ends, and the encoder's exact output.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/data/nfo_encoder_run.h"

namespace texts_test {
namespace {

const char kNfoPath[] = "VORNASK.NFO";
const char kNfoSourcePath[] = "data/nfo/vornask_nfo.txt";

// The file's lines, split at CR LF; a CR or LF standing alone is a fault.
std::vector<std::string_view> CrLfLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) {
      ADD_FAILURE() << "the last line does not end in CR LF";
      break;
    }
    const std::string_view line = bytes.substr(0, end);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos)
        << "a CR or LF inside line " << lines.size() + 1;
    lines.push_back(line);
    bytes.remove_prefix(end + 2);
  }
  return lines;
}

TEST(NfoFile, LinesFitTheScreenAndTheScrollScript) {
  const std::string nfo = ReadBytes(SourcePath(kNfoPath));
  ASSERT_FALSE(nfo.empty()) << "cannot read " << SourcePath(kNfoPath);
  // The viewer would stop reading at a Ctrl-Z.
  EXPECT_EQ(nfo.find('\x1A'), std::string::npos);
  const std::vector<std::string_view> lines = CrLfLines(nfo);
  // The script's last screen shows rows 92 to 117; a shorter file would end before it.
  EXPECT_GE(lines.size(), 90u);
  EXPECT_LE(lines.size(), 117u);
  for (std::size_t line = 0; line < lines.size(); ++line) {
    // Line r is shown from column 1, so 79 characters fill the row.
    EXPECT_LE(lines[line].size(), 79u) << "line " << line + 1;
  }
}

TEST(NfoFile, IsExactlyWhatTheEncoderMakesOfItsSource) {
  const std::string encoded = ScratchPath("VORNASK.NFO");
  ASSERT_EQ(RunNfoEncoder(SourcePath(kNfoSourcePath), encoded), 0);
  EXPECT_TRUE(ReadBytes(encoded) == ReadBytes(SourcePath(kNfoPath)))
      << kNfoPath << " differs from its source; rebuild it with: cmake --build build --target "
      << "update_nfo";
}

TEST(NfoEncoder, RefusesABadSourceAndLeavesTheOutputAlone) {
  const std::string source = ScratchPath("bad.txt");
  const std::string output = ScratchPath("out.nfo");
  std::ofstream(source, std::ios::binary) << "fine\nnot \xE2\x9C\x93 fine\n";
  std::ofstream(output, std::ios::binary) << "earlier";
  EXPECT_NE(RunNfoEncoder(source, output), 0);
  EXPECT_EQ(ReadBytes(output), "earlier");
}

TEST(NfoEncoder, WritesCodePage437WithCrLfLineEnds) {
  const std::string source = ScratchPath("good.txt");
  const std::string output = ScratchPath("good.nfo");
  std::ofstream(source, std::ios::binary) << "# a header line\n\xE2\x96\x88 A\n\nB";
  ASSERT_EQ(RunNfoEncoder(source, output), 0);
  EXPECT_EQ(ReadBytes(output), "\xDB A\r\n\r\nB\r\n");
}

}  // namespace
}  // namespace texts_test
