// SPDX-License-Identifier: GPL-2.0-or-later
// The NFO file's rules as the viewer reads it, the file test, and placing the lines on screen.
#include <filesystem>
#include <fstream>
#include <random>

#include <sys/stat.h>

#include "pc/program_interface/interrupts.h"
#include "program/nfo/nfo_viewer.h"
#include "tests/program/sequence/program_fixture.h"

namespace {

// Each test gets its own temporary directory as the virtual PC's DOS directory. The reading tests
// write a file there from the host side, open it through DOS and pass the handle to ReadNfoLines,
// which fills the shared table NfoLines. The results are checked by line number, or placed on
// screen with PutTextLines and checked cell by cell in text memory. The directory goes in the
// fixture's destructor, after TearDown has destroyed the machine.
std::filesystem::path FreshDirectory() {
  static std::mt19937_64 random(std::random_device{}());
  auto path = std::filesystem::temp_directory_path() / ("vornask-nfo-" + std::to_string(random()));
  std::filesystem::create_directories(path);
  return path;
}

class NfoTest : public ProgramTest {
 protected:
  // Profile is static because it runs before the base class is constructed; directory_ can then
  // take its path from profile_, as bases are initialized before members.
  NfoTest() : ProgramTest(Profile(FreshDirectory())), directory_(profile_.dos_directory) {}
  ~NfoTest() override { std::filesystem::remove_all(directory_); }
  static pc::MachineProfile Profile(const std::filesystem::path& directory) {
    pc::MachineProfile profile;
    profile.dos_directory = directory;
    return profile;
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(directory_ / name, std::ios::binary) << bytes;
  }
  // Opens the file as the viewer does and reads it into the line table.
  std::uint16_t Read(const std::string& bytes) {
    WriteFile("vornask.nfo", bytes);
    for (std::size_t i = 0; i <= 11; ++i) {
      machine_->memory().Write(0x7000 + static_cast<std::uint32_t>(i),
                               i < 11 ? "VORNASK.NFO"[i] : 0);
    }
    pc::Registers registers;
    // AX=3D00 opens the name at DS:DX for reading. 0700:0000 is linear address 0x7000, where the
    // name and its closing zero were just placed. On success AX returns the handle.
    registers.ax = 0x3D00;
    registers.ds = 0x0700;
    registers.dx = 0;
    pc::CallInterrupt(0x21, registers);
    EXPECT_FALSE(registers.carry);
    return ReadNfoLines(registers.ax);
  }
  std::string Line(int number) {
    // Numbers count from 1, so Line(1) is NfoLines[0]; only the first length characters belong to
    // the line.
    const TextLine& line = NfoLines[number - 1];
    return std::string(line.characters.begin(), line.characters.begin() + line.length);
  }

  std::filesystem::path directory_;
};

TEST_F(NfoTest, LinesFollowTheFileRules) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string long_line(300, 'x');
  // The 300-character line loses its last 45 characters: they do not spill into the next line,
  // which is still "B". The literal after \x1A is split because B is a hex digit and would
  // otherwise join the escape.
  const Case cases[] = {
      {"CR LF lines and an empty one", "A\r\n\r\nB\r\n", {"A", "", "B"}},
      {"a bare CR ends a line", "A\rB\r\nC", {"A", "B", "C"}},
      {"LF alone is a character", "A\nB\nC\n", {"A\nB\nC\n"}},
      {"the end of the file ends the last line", "A\r\nB", {"A", "B"}},
      {"Ctrl-Z inside a line ends it and the text",
       "1\r\n2\r\n3\r\n4\r\nfi\x1Ave\r\nsix\r\n",
       {"1", "2", "3", "4", "fi"}},
      {"Ctrl-Z at a line's start ends the text before it",
       "A\r\n\x1A"
       "B\r\n",
       {"A"}},
      {"an empty file", "", {}},
      {"a long line keeps 255 characters", long_line + "\r\nB", {std::string(255, 'x'), "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a line left by the previous case could pass for one that was not stored.
    NfoLines = {};
    const std::uint16_t count = Read(c.bytes);
    ASSERT_EQ(count, c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(Line(static_cast<int>(i) + 1), c.lines[i]);
  }
}

TEST_F(NfoTest, LinesOnlyLineFeedsGiveOneLineOfTheFirst255Bytes) {
  std::string bytes;
  // These are 500 bytes without a CR; the 255 kept are 51 whole groups of "line" and LF.
  for (int i = 0; i < 100; ++i) bytes += "line\n";
  EXPECT_EQ(Read(bytes), 1);
  EXPECT_EQ(Line(1), bytes.substr(0, 255));
}

TEST_F(NfoTest, ReadingStopsWhenTheTableIsFull) {
  std::string bytes;
  // Each line holds its own number, so an entry shows which file line it came from.
  for (int i = 1; i <= 300; ++i) bytes += std::to_string(i) + "\r\n";
  EXPECT_EQ(Read(bytes), kNfoLineCapacity);
  EXPECT_EQ(Line(210), "210");
}

TEST_F(NfoTest, FileExistsFindsOrdinaryFilesInAnyLetterCase) {
  EXPECT_FALSE(FileExists("VORNASK.NFO"));
  std::filesystem::create_directory(directory_ / "VORNASK.NFO");
  EXPECT_FALSE(FileExists("VORNASK.NFO"));  // a directory does not count
  std::filesystem::remove(directory_ / "VORNASK.NFO");
  // Opening a FIFO for reading normally blocks until a writer appears, so a test by plain opening
  // could hang here.
  ASSERT_EQ(::mkfifo((directory_ / "vornask.nfo").c_str(), 0600), 0);
  EXPECT_FALSE(FileExists("VORNASK.NFO"));  // nor a FIFO
  std::filesystem::remove(directory_ / "vornask.nfo");
  WriteFile("Vornask.Nfo", "x");
  EXPECT_TRUE(FileExists("VORNASK.NFO"));
}

TEST_F(NfoTest, LongLinesRunOnAndLaterLinesOverwriteThem) {
  std::array<TextLine, 2> table{};
  table[0].length = 85;
  for (int i = 0; i < 85; ++i) table[0].characters[i] = static_cast<std::uint8_t>('!' + i);
  table[1].length = 3;
  table[1].characters = {'a', 'b', 'c'};
  // Zeroing all 32 KB makes a zero cell mean that nothing was written there.
  for (std::uint32_t i = 0; i < 0x8000; ++i) machine_->memory().Write(0xB8000 + i, 0);
  auto cell = [&](int row, int column) {
    return machine_->memory().Read(0xB8000 + static_cast<std::uint32_t>(row * 160 + column * 2));
  };
  PutTextLines(table, 1, 0x0F);
  for (int c = 1; c <= 79; ++c) EXPECT_EQ(cell(1, c), '!' + c - 1);
  for (int c = 0; c <= 5; ++c) EXPECT_EQ(cell(2, c), '!' + 79 + c);
  EXPECT_EQ(cell(1, 0), 0);
  EXPECT_EQ(machine_->memory().Read(0xB8000 + 160 + 3), 0x0F);
  // Now "abc" covers row 2, columns 1 to 3, while the run-on characters on both sides of it stay.
  PutTextLines(table, 2, 0x0F);
  EXPECT_EQ(cell(2, 0), '!' + 79);
  EXPECT_EQ(cell(2, 1), 'a');
  EXPECT_EQ(cell(2, 3), 'c');
  EXPECT_EQ(cell(2, 4), '!' + 83);
  EXPECT_EQ(cell(2, 5), '!' + 84);
}

TEST_F(NfoTest, NothingIsWrittenPastTheEndOfTextMemory) {
  std::string bytes;
  // Text memory ends 0x8000 = 32768 bytes after 0xB8000. A line in row 202 starts at offset 202 *
  // 160 + 2 = 32322 and needs 510 bytes, so it would already run past the end.
  for (int i = 1; i <= 210; ++i) bytes += std::string(255, 'z') + "\r\n";
  ASSERT_EQ(Read(bytes), 210);
  const std::uint8_t beyond_before = machine_->memory().ram()[0xC0000];
  PutTextLines(NfoLines, 210, 0x0F);
  EXPECT_EQ(machine_->memory().ram()[0xC0000], beyond_before);
}

}  // namespace
