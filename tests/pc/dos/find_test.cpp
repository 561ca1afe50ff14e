// SPDX-License-Identifier: GPL-2.0-or-later
// Find first and find next (int 21h AH=4Eh, 4Fh): the attribute mask, letter case, wildcards,
// the entries DOS never sees (FIFOs, names it cannot spell) and names that try to leave the
// current directory; and the disk transfer area that receives each entry.
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "tests/pc/dos/dos_fixture.h"

namespace {

struct Entry {
  std::string name;
  std::uint8_t attributes = 0;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
  *out << entry.name << " (" << std::hex << +entry.attributes << "h)";
}

struct Search {
  std::uint16_t error = 0;  // of find first; 0 when it found something
  std::vector<Entry> entries;
};

constexpr std::uint8_t kFile = pc::kAttributeArchive;
constexpr std::uint8_t kDirectory = pc::kAttributeDirectory;

class FindTest : public pc_test::DosTest {
 protected:
  FindTest() {
    pc_test::WriteHostFile(HostPath("Vornask.Nfo"), "eleven byte");
    pc_test::WriteHostFile(HostPath("readme.txt"), "");
    std::filesystem::create_directory(HostPath("subdir"));
    std::filesystem::create_directory(HostPath("SUB"));
    pc_test::WriteHostFile(HostPath("SUB") / "F", "in a subdirectory");
    std::filesystem::create_directory(HostPath("A"));
    pc_test::WriteHostFile(HostPath("A") / "B", "in a subdirectory");
    pc_test::MakeFifo(HostPath("pipe.nfo"));
    pc_test::WriteHostFile(HostPath("a long name.text"), "no 8.3 name");
    pc_test::WriteHostFile(HostPath(".profile"), "no 8.3 name");
    pc_test::WriteHostFile(folder_.root() / "X", "beside the current directory");

    disk_transfer_area_ = pc::ReserveInDataSegment(43);
    pc::Registers registers;
    registers.ax = 0x1A00;
    registers.ds = disk_transfer_area_.segment;
    registers.dx = disk_transfer_area_.offset;
    CallDos(registers);
  }

  std::uint8_t DtaByte(std::uint16_t offset) {
    return pc::PeekByte(disk_transfer_area_.segment,
                        static_cast<std::uint16_t>(disk_transfer_area_.offset + offset));
  }
  Entry EntryInDta() {
    Entry entry{"", DtaByte(21)};
    for (std::uint16_t i = 30; DtaByte(i) != 0 && i < 43; ++i)
      entry.name.push_back(static_cast<char>(DtaByte(i)));
    return entry;
  }

  // Everything find first and find next report, up to find next's "no more files".
  Search FindAll(const std::string& pattern, std::uint8_t mask) {
    pc::Registers registers;
    registers.ax = 0x4E00;
    registers.cx = mask;
    PointAtName(pattern, registers);
    registers = CallDos(registers);
    Search search;
    if (registers.carry) {
      search.error = registers.ax;
      return search;
    }
    for (;;) {
      search.entries.push_back(EntryInDta());
      registers = pc::Registers{};
      registers.ax = 0x4F00;
      registers = CallDos(registers);
      if (registers.carry) {
        EXPECT_EQ(registers.ax, pc::kNoMoreFiles);
        return search;
      }
      if (search.entries.size() > 100) {
        ADD_FAILURE() << "find next does not end";
        return search;
      }
    }
  }

  pc::FarPointer disk_transfer_area_;
};

struct FindCase {
  const char* name;
  const char* pattern;
  std::uint8_t mask;
  std::uint16_t error;
  std::vector<Entry> entries;
};

void PrintTo(const FindCase& find_case, std::ostream* out) {
  *out << find_case.name;
}

class FindCaseTest : public FindTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindCaseTest, ReportsTheMatchingEntries) {
  const Search search = FindAll(GetParam().pattern, GetParam().mask);
  EXPECT_EQ(search.error, GetParam().error);
  EXPECT_EQ(search.entries, GetParam().entries);
}

const Entry kNfo{"VORNASK.NFO", kFile};
const Entry kReadme{"README.TXT", kFile};

INSTANTIATE_TEST_SUITE_P(
    Names, FindCaseTest,
    ::testing::Values(
        // The mask 20h of the program's presence test finds ordinary files only.
        FindCase{"FileWithFileMask", "VORNASK.NFO", 0x20, 0, {kNfo}},
        FindCase{"LowerCaseName", "vornask.nfo", 0x20, 0, {kNfo}},
        FindCase{"MixedCaseNameNoMask", "VoRnAsK.nFo", 0x00, 0, {kNfo}},
        FindCase{"DirectoryWithFileMask", "SUBDIR", 0x20, pc::kFileNotFound, {}},
        FindCase{"DirectoryWithDirectoryMask", "subdir", 0x10, 0, {{"SUBDIR", kDirectory}}},
        FindCase{"AllWithFileMask", "*.*", 0x20, 0, {kReadme, kNfo}},
        FindCase{"AllWithDirectoryMask",
                 "*.*",
                 0x10,
                 0,
                 {{"A", kDirectory}, kReadme, {"SUB", kDirectory}, {"SUBDIR", kDirectory}, kNfo}},
        FindCase{"QuestionMarks", "?ORNASK.N??", 0x20, 0, {kNfo}},
        FindCase{"StarWithoutExtension",
                 "*",
                 0x10,
                 0,
                 {{"A", kDirectory}, {"SUB", kDirectory}, {"SUBDIR", kDirectory}}},
        // FIFOs do not exist for DOS, whatever the mask; nor do names it cannot spell.
        FindCase{"FifoByName", "PIPE.NFO", 0x37, pc::kFileNotFound, {}},
        FindCase{"FifoByWildcard", "*.NFO", 0x37, 0, {kNfo}},
        FindCase{"LongHostName", "A*.TEX", 0x37, pc::kFileNotFound, {}},
        // Drives and paths would leave the current directory: such names find nothing.
        FindCase{"ParentWithBackslash", "..\\X", 0x37, pc::kPathNotFound, {}},
        FindCase{"ParentWithSlash", "../X", 0x37, pc::kPathNotFound, {}},
        FindCase{"Drive", "C:X", 0x37, pc::kPathNotFound, {}},
        FindCase{"DriveAndRoot", "C:\\X", 0x37, pc::kPathNotFound, {}},
        FindCase{"Slash", "A/B", 0x37, pc::kPathNotFound, {}},
        FindCase{"Subdirectory", "SUB\\F", 0x37, pc::kPathNotFound, {}},
        FindCase{"Parent", "..", 0x37, pc::kPathNotFound, {}}),
    [](const ::testing::TestParamInfo<FindCase>& find) { return std::string(find.param.name); });

TEST_F(FindTest, DiskTransferAreaHoldsTheEntry) {
  // Bytes the search must overwrite: the name is terminated, not left running into old ones.
  for (std::uint16_t i = 0; i < 43; ++i) {
    pc::PokeByte(disk_transfer_area_.segment,
                 static_cast<std::uint16_t>(disk_transfer_area_.offset + i), 'X');
  }
  pc::Registers registers;
  registers.ax = 0x4E00;
  registers.cx = 0x20;
  PointAtName("vornask.nfo", registers);
  ASSERT_FALSE(CallDos(registers).carry);

  EXPECT_EQ(DtaByte(21), kFile);
  const std::uint32_t size = DtaByte(26) | DtaByte(27) << 8 | DtaByte(28) << 16 | DtaByte(29) << 24;
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(EntryInDta().name, "VORNASK.NFO");
  EXPECT_EQ(DtaByte(30 + 11), 0);
  // The date is a real one from 1980 on: month 1-12, day 1-31.
  const std::uint16_t date = static_cast<std::uint16_t>(DtaByte(24) | DtaByte(25) << 8);
  EXPECT_GE((date >> 5) & 0x0F, 1);
  EXPECT_LE((date >> 5) & 0x0F, 12);
  EXPECT_GE(date & 0x1F, 1);
}

TEST_F(FindTest, DiskTransferAreaAtTheEndOfMemoryWraps) {
  // At FFFF:FFF0 the entry's offsets run past FFFFh: they wrap to FFFF:0000 (linear FFFF0h), and
  // the name from its third letter on runs past 1 MiB to linear 0.
  pc::Registers registers;
  registers.ax = 0x1A00;
  registers.ds = 0xFFFF;
  registers.dx = 0xFFF0;
  CallDos(registers);
  std::uint8_t* ram = machine_->memory().ram();
  ram[0x0FFDF] = 'X';  // the byte before the area, and the one after it at FFFF:001B
  ram[0x0000B] = 'X';
  registers = pc::Registers{};
  registers.ax = 0x4E00;
  registers.cx = 0x20;
  PointAtName("vornask.nfo", registers);
  ASSERT_FALSE(CallDos(registers).carry);

  EXPECT_EQ(ram[0x0FFE0], 0);      // offset 0 of the area: FFFF:FFF0
  EXPECT_EQ(ram[0xFFFF5], kFile);  // 21: FFFF:0005
  EXPECT_EQ(ram[0xFFFFA], 11);     // 26: the size's low byte
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ram + 0xFFFFE), 2), "VO");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ram), 10), std::string("RNASK.NFO\0", 10));
  EXPECT_EQ(ram[0x0FFDF], 'X');
  EXPECT_EQ(ram[0x0000B], 'X');
}

TEST_F(FindTest, FindNextAfterAFailedSearchFindsNothing) {
  FindAll("*.*", 0x10);
  ASSERT_EQ(FindAll("MISSING.TXT", 0x20).error, pc::kFileNotFound);
  pc::Registers registers;
  registers.ax = 0x4F00;
  registers = CallDos(registers);
  EXPECT_TRUE(registers.carry);
  EXPECT_EQ(registers.ax, pc::kNoMoreFiles);
}

}  // namespace
