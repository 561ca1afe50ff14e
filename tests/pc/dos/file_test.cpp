// SPDX-License-Identifier: GPL-2.0-or-later
// Open for reading, read and close (int 21h AH=3Dh, 3Fh, 3Eh): whole files in reads of any size,
// the end of the file, handles that are not open, access modes that would write, and names
// that do not lead to an ordinary file in the current directory.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "tests/pc/dos/dos_fixture.h"

namespace {

// Exercises the DOS file calls on real files in a scratch host folder. Open, Read and Close load
// the registers and go through int 21h; a set carry flag means failure, with the error code in AX.
// Data comes back through one buffer in the emulated data segment, so each read overwrites the
// start of what the previous one left there. The tests compare the results with the host files and
// with DOS's own count of open files.
class FileTest : public pc_test::DosTest {
 protected:
  // The base constructor has by now built the machine and made it current, which the reservation
  // depends on.
  FileTest() { buffer_ = pc::ReserveInDataSegment(kBufferSize); }

  pc::Registers Open(const std::string& name, std::uint8_t mode = 0x00) {
    pc::Registers registers;
    registers.ax = static_cast<std::uint16_t>(0x3D00 | mode);
    PointAtName(name, registers);
    return CallDos(registers);
  }
  // A failed open is recorded but does not stop the test, as gtest's ASSERT macros need a function
  // returning void. The value returned is then the error code, not a handle.
  std::uint16_t OpenOrFail(const std::string& name) {
    const pc::Registers registers = Open(name);
    EXPECT_FALSE(registers.carry) << name << ": error " << registers.ax;
    return registers.ax;
  }
  // Reads `count` bytes into the buffer; the bytes read, or nothing if the call failed.
  std::optional<std::string> Read(std::uint16_t handle, std::uint16_t count) {
    pc::Registers registers;
    registers.ax = 0x3F00;
    registers.bx = handle;
    registers.cx = count;
    registers.ds = buffer_.segment;
    registers.dx = buffer_.offset;
    registers = CallDos(registers);
    last_error_ = registers.carry ? registers.ax : 0;
    // Kept apart from an empty string, which is a successful read at the end of the file.
    if (registers.carry) return std::nullopt;
    EXPECT_LE(registers.ax, count);
    std::string bytes;
    for (std::uint16_t i = 0; i < registers.ax; ++i)
      bytes.push_back(static_cast<char>(BufferByte(i)));
    return bytes;
  }
  pc::Registers Close(std::uint16_t handle) {
    pc::Registers registers;
    registers.ax = 0x3E00;
    registers.bx = handle;
    return CallDos(registers);
  }
  std::uint8_t BufferByte(std::uint16_t index) {
    return pc::PeekByte(buffer_.segment, static_cast<std::uint16_t>(buffer_.offset + index));
  }

  // Upper limit for the count given to Read; the largest used here is 1000.
  static constexpr std::uint16_t kBufferSize = 1024;
  pc::FarPointer buffer_;
  std::uint16_t last_error_ = 0;
};

// The factor 7 is odd, so 256 bytes in a row take every value once. Adding i / 256 shifts each
// block by one: byte 0 is 0 and byte 256 is 1, so data misplaced by 256 bytes does not compare
// equal.
std::string PatternedBytes(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i)
    bytes.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
  return bytes;
}

TEST_F(FileTest, ReadsOfOddSizesGiveTheWholeFileThenZero) {
  const std::string content = PatternedBytes(3000);  // with every byte value, 1Ah among them
  // The host name is in mixed case and the open below in capitals, so the lookup has to ignore
  // case.
  pc_test::WriteHostFile(HostPath("Data.Bin"), content);
  const std::uint16_t handle = OpenOrFail("DATA.BIN");

  // Sizes that cross every 512-byte boundary at a different place.
  const std::uint16_t sizes[] = {1, 7, 511, 2, 513, 255, 3, 1000, 13};
  std::string read_back;
  for (std::size_t i = 0; read_back.size() < content.size(); ++i) {
    // An empty read already fails below; this bound catches reads that keep returning far less
    // than was asked.
    ASSERT_LT(i, 100u) << "reading does not reach the end";
    // The nine sizes add up to 2305. With full reads, the second round takes 1, 7, 511 and 2 more,
    // which leaves 174 bytes for the request of 513, so the last read is a short one.
    const auto bytes = Read(handle, sizes[i % std::size(sizes)]);
    ASSERT_TRUE(bytes) << "error " << last_error_;
    ASSERT_FALSE(bytes->empty()) << "end of file after " << read_back.size() << " bytes";
    read_back += *bytes;
  }
  EXPECT_EQ(read_back, content);
  // At the end a read succeeds with nothing, again and again.
  EXPECT_EQ(Read(handle, 100), "");
  EXPECT_EQ(Read(handle, 1), "");
  EXPECT_FALSE(Close(handle).carry);
}

TEST_F(FileTest, ReadFillsOnlyTheBytesItReports) {
  pc_test::WriteHostFile(HostPath("SHORT.TXT"), "abcde");
  // A known filler makes any byte written beyond the reported count visible.
  for (std::uint16_t i = 0; i < 16; ++i)
    pc::PokeByte(buffer_.segment, static_cast<std::uint16_t>(buffer_.offset + i), '#');
  const std::uint16_t handle = OpenOrFail("short.txt");
  EXPECT_EQ(Read(handle, 3), "abc");
  EXPECT_EQ(BufferByte(3), '#');
  EXPECT_EQ(Read(handle, 10), "de");  // a short read at the end of the file
  // The second read asked for ten bytes but may touch only the first two, so the third still holds
  // the 'c' of the first read.
  EXPECT_EQ(BufferByte(2), 'c');
  EXPECT_EQ(Read(handle, 0), "");
}

TEST_F(FileTest, HandlesThatAreNotOpenFail) {
  pc_test::WriteHostFile(HostPath("SHORT.TXT"), "abcde");
  // A number that was valid a moment ago must be refused like one never given out.
  const std::uint16_t closed = OpenOrFail("SHORT.TXT");
  ASSERT_FALSE(Close(closed).carry);

  // The standard handles are DOS's own devices, not files of the program.
  const std::uint16_t handles[] = {0, 1, 2, 4, closed, 6, 19, 20, 0xFFFF};
  for (const std::uint16_t handle : handles) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(Read(handle, 10), std::nullopt);
    EXPECT_EQ(last_error_, pc::kInvalidHandle);
    const pc::Registers close = Close(handle);
    EXPECT_TRUE(close.carry);
    EXPECT_EQ(close.ax, pc::kInvalidHandle);
  }
}

TEST_F(FileTest, AccessModesThatWouldWriteAreRefused) {
  pc_test::WriteHostFile(HostPath("KEEP.TXT"), "unchanged");
  for (const std::uint8_t mode : {0x01, 0x02, 0x03, 0x41, 0x22}) {
    SCOPED_TRACE(+mode);
    const pc::Registers registers = Open("KEEP.TXT", mode);
    EXPECT_TRUE(registers.carry);
    EXPECT_EQ(registers.ax, pc::kAccessDenied);
  }
  EXPECT_EQ(machine_->FindComponent<pc::Dos>()->open_file_count(), 0);
  EXPECT_EQ(pc_test::ReadHostFile(HostPath("KEEP.TXT")), "unchanged");

  // Read access with a sharing mode is still reading.
  for (const std::uint8_t mode : {0x20, 0x40}) {
    const pc::Registers registers = Open("KEEP.TXT", mode);
    ASSERT_FALSE(registers.carry) << +mode;
    EXPECT_EQ(Read(registers.ax, 100), "unchanged");
    Close(registers.ax);
  }
}

struct OpenFailure {
  const char* name;
  const char* file_name;
  std::optional<std::uint16_t> error;  // nothing where any error will do
};

// Found by gtest through argument-dependent lookup, so a failing case is shown by its name.
void PrintTo(const OpenFailure& failure, std::ostream* out) {
  *out << failure.name;
}

// FileTest already derives from Test; WithParamInterface adds the parameter without a second Test
// base.
class OpenFailureTest : public FileTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFailureTest, GivesNoHandle) {
  std::filesystem::create_directory(HostPath("subdir"));
  pc_test::WriteHostFile(HostPath("subdir") / "F", "in a subdirectory");
  pc_test::MakeFifo(HostPath("pipe.nfo"));
  pc_test::WriteHostFile(folder_.root() / "X", "beside the current directory");
  pc_test::WriteHostFile(HostPath("VORNASK.NFO"), "here");

  const pc::Registers registers = Open(GetParam().file_name);
  EXPECT_TRUE(registers.carry);
  if (GetParam().error) {
    EXPECT_EQ(registers.ax, *GetParam().error);
  }
  EXPECT_EQ(machine_->FindComponent<pc::Dos>()->open_file_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, OpenFailureTest,
                         ::testing::Values(OpenFailure{"Missing", "MISSING.TXT", pc::kFileNotFound},
                                           OpenFailure{"Directory", "SUBDIR", std::nullopt},
                                           OpenFailure{"Fifo", "PIPE.NFO", std::nullopt},
                                           OpenFailure{"Wildcard", "*.NFO", std::nullopt},
                                           OpenFailure{"Parent", "..\\X", pc::kPathNotFound},
                                           OpenFailure{"Drive", "C:VORNASK.NFO", pc::kPathNotFound},
                                           OpenFailure{"Subdirectory", "SUBDIR\\F",
                                                       pc::kPathNotFound},
                                           OpenFailure{"Slash", "subdir/F", pc::kPathNotFound}),
                         [](const ::testing::TestParamInfo<OpenFailure>& failure) {
                           // These become parts of test names, so they must be unique and made of
                           // letters, digits or underscores.
                           return std::string(failure.param.name);
                         });

TEST_F(FileTest, HandlesRunOutAndComeBack) {
  pc_test::WriteHostFile(HostPath("SHORT.TXT"), "abcde");
  // Opening the same file each time shows that the limit counts handles, not distinct files.
  std::vector<std::uint16_t> handles;
  for (int i = 0; i < pc::Dos::kFileHandleCount - pc::Dos::kFirstFileHandle; ++i)
    handles.push_back(OpenOrFail("SHORT.TXT"));
  const pc::Registers one_too_many = Open("SHORT.TXT");
  EXPECT_TRUE(one_too_many.carry);
  EXPECT_EQ(one_too_many.ax, pc::kTooManyOpenFiles);

  // Each handle reads the file on its own.
  EXPECT_EQ(Read(handles[0], 2), "ab");
  EXPECT_EQ(Read(handles[1], 5), "abcde");
  // Goes on from offset 2, although the other handle has meanwhile read to the end.
  EXPECT_EQ(Read(handles[0], 5), "cde");

  // This is the only free handle, so the next open has to return the same number.
  ASSERT_FALSE(Close(handles[3]).carry);
  EXPECT_EQ(OpenOrFail("SHORT.TXT"), handles[3]);
}

}  // namespace

// A checkpoint holds where each open file stands, and which are open: a load opens them again.
TEST_F(FileTest, ACheckpointPutsOpenFilesBackWhereTheyStood) {
  pc_test::WriteHostFile(HostPath("DATA.TXT"), "0123456789abcdefghijklmnopqrstuvwxyz");
  const std::uint16_t data = OpenOrFail("DATA.TXT");
  EXPECT_EQ(Read(data, 10), "0123456789");
  std::vector<std::uint8_t> checkpoint;
  machine_->SaveState(checkpoint);
  EXPECT_EQ(Read(data, 6), "abcdef");
  pc_test::WriteHostFile(HostPath("OTHER.TXT"), "other");
  const std::uint16_t other = OpenOrFail("OTHER.TXT");

  machine_->LoadState(checkpoint);
  EXPECT_EQ(machine_->FindComponent<pc::Dos>()->open_file_count(), 1);
  EXPECT_EQ(Read(data, 6), "abcdef");
  EXPECT_EQ(Read(other, 5), std::nullopt);

  // A file gone meanwhile cannot be put back: the load says so.
  std::filesystem::remove(HostPath("DATA.TXT"));
  try {
    machine_->LoadState(checkpoint);
    ADD_FAILURE() << "loaded";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("cannot be opened again"), std::string::npos)
        << error.what();
  }
}
