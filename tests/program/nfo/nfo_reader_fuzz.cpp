// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: any file as the release NFO, read into the line table and placed on the text
// screen. The lines and text memory must be what a small model of the file rules gives, and
// nothing else in the machine may change but the read buffer and the BIOS's timer count.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pc/build_machine.h"
#include "pc/dos/dos.h"
#include "pc/program_interface/interrupts.h"
#include "pc/vga/vga.h"
#include "program/display/textscreen.h"
#include "program/nfo/nfo_viewer.h"
#include "program/sequence/program_data.h"
#include "program/sequence/program_state.h"

// The oracle's own loops stay out of the coverage counts, which are the reader's, and out of
// the comparison tracing that would cost more than the reading itself.
#define ORACLE __attribute__((no_sanitize("coverage")))

namespace {

constexpr std::uint32_t kTextWindow = 0xB8000;
constexpr std::uint32_t kTextBytes = 0x8000;
constexpr std::size_t kCellsPerPlane = pc::PlanarMemory::kPlaneSize;

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "oracle: %s\n", what);
  std::abort();
}

// The file rules, written apart from the reader: the text ends at the first Ctrl-Z; each line
// runs to its carriage return (one line feed after it belongs to the line end), keeps its
// first 255 bytes, and the table's 210 lines end the reading too.
ORACLE std::vector<std::vector<std::uint8_t>> ModelLines(std::span<const std::uint8_t> file) {
  const auto end_of_text = std::find(file.begin(), file.end(), std::uint8_t{0x1A});
  const std::span<const std::uint8_t> text(file.begin(), end_of_text);
  std::vector<std::vector<std::uint8_t>> lines;
  std::size_t start = 0;
  while (start < text.size() && lines.size() < kNfoLineCapacity) {
    const auto carriage_return = std::find(text.begin() + static_cast<std::ptrdiff_t>(start),
                                           text.end(), std::uint8_t{0x0D});
    const std::size_t end = static_cast<std::size_t>(carriage_return - text.begin());
    const std::size_t kept = std::min<std::size_t>(end - start, 255);
    lines.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(start),
                       text.begin() + static_cast<std::ptrdiff_t>(start + kept));
    start = end + 1;
    if (start < text.size() && text[start] == 0x0A) ++start;
  }
  return lines;
}

// Text memory after the lines are placed: line r's character c at row r, column c of 80, its
// attribute 0Fh beside it; later lines over earlier ones, nothing past the 32 KiB. Returns the
// end of the bytes the lines reach.
ORACLE std::size_t PlaceModelLines(const std::vector<std::vector<std::uint8_t>>& lines,
                                   std::vector<std::uint8_t>& text) {
  std::size_t reached = 0;
  for (std::size_t r = 1; r <= lines.size(); ++r) {
    for (std::size_t c = 1; c <= lines[r - 1].size(); ++c) {
      const std::size_t offset = r * 160 + c * 2;
      if (offset + 1 >= kTextBytes) continue;
      text[offset] = lines[r - 1][c - 1];
      text[offset + 1] = 0x0F;
      reached = std::max(reached, offset + 2);
    }
  }
  return reached;
}

// Everything the reading may not touch: the RAM and the adapter's four planes.
struct MachineMemory {
  std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(pc::Memory::kSize);
  std::vector<std::uint32_t> cells = std::vector<std::uint32_t>(kCellsPerPlane);

  void Take(pc::Machine& machine) {
    std::memcpy(ram.data(), machine.memory().ram(), ram.size());
    std::memcpy(cells.data(), machine.FindComponent<pc::Vga>()->planes().cells(),
                cells.size() * sizeof cells[0]);
  }
  // Text memory as the CPU sees it in odd/even mode: byte o in plane o & 1 at address o & ~1.
  ORACLE std::vector<std::uint8_t> Text() const {
    std::vector<std::uint8_t> text(kTextBytes);
    for (std::uint32_t offset = 0; offset < kTextBytes; ++offset)
      text[offset] = static_cast<std::uint8_t>(cells[offset & ~1u] >> (8 * (offset & 1)));
    return text;
  }
};

// RAM may differ only in the read buffer and the BIOS data area's timer count.
ORACLE void CheckUntouched(const MachineMemory& before, const MachineMemory& after) {
  const std::size_t buffer = ProgramData.file_buffer.linear();
  struct Range {
    std::size_t begin, end;
  };
  const Range kept[] = {{0, 0x46C}, {0x471, buffer}, {buffer + kFileBufferSize, pc::Memory::kSize}};
  for (const Range& range : kept) {
    if (std::memcmp(before.ram.data() + range.begin, after.ram.data() + range.begin,
                    range.end - range.begin) != 0)
      Fault("RAM outside the read buffer changed");
  }
  // Text memory is planes 0 and 1 at the first 32 KiB of addresses; the font's plane 2 and
  // plane 3 are not touched.
  for (std::size_t address = 0; address < kTextBytes; ++address) {
    if (((before.cells[address] ^ after.cells[address]) & 0xFFFF0000) != 0)
      Fault("video memory outside the text memory changed");
  }
  if (std::memcmp(before.cells.data() + kTextBytes, after.cells.data() + kTextBytes,
                  (kCellsPerPlane - kTextBytes) * sizeof before.cells[0]) != 0)
    Fault("video memory outside the text memory changed");
}

ORACLE void CheckLines(const std::vector<std::vector<std::uint8_t>>& lines, std::size_t count) {
  if (count != lines.size()) Fault("the line count differs from the model's");
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const TextLine& line = NfoLines[r];
    if (line.length != lines[r].size() ||
        !std::equal(lines[r].begin(), lines[r].end(), line.characters.begin()))
      Fault("a line differs from the model's");
  }
}

// One machine for the whole run, its program started afresh for each input: building a PC
// costs more than reading the largest file. Its DOS directory exists only while an input is
// being opened, so that nothing is left behind, even when the reading crashes.
class ReadingMachine {
 public:
  ReadingMachine() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vornask-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fault("cannot make a scratch folder");
    folder_ = pattern;
    std::filesystem::remove(folder_);
    pc::MachineProfile profile;
    profile.dos_directory = folder_;
    profile.adlib = false;  // the reading never reaches the sound card
    machine_ = pc::BuildMachine(profile);
  }
  ~ReadingMachine() { RemoveFolder(); }

  pc::Machine& machine() { return *machine_; }

  // Opens `file` as the viewer does, through DOS, and returns the handle.
  std::uint16_t Open(std::span<const std::uint8_t> file) {
    std::error_code error;
    if (!std::filesystem::create_directory(folder_, error)) Fault("cannot make a scratch folder");
    std::ofstream(folder_ / "vornask.nfo", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    const char name[] = "VORNASK.NFO";
    const pc::FarPointer buffer = ProgramData.name_buffer;
    for (std::uint16_t i = 0; i < sizeof name; ++i) {
      machine_->memory().Write(
          pc::Memory::Linear(buffer.segment, static_cast<std::uint16_t>(buffer.offset + i)),
          static_cast<std::uint8_t>(name[i]));
    }
    pc::Registers registers;
    registers.ax = 0x3D00;
    registers.ds = buffer.segment;
    registers.dx = buffer.offset;
    pc::CallInterrupt(0x21, registers);
    RemoveFolder();
    if (registers.carry) Fault("the file does not open");
    return registers.ax;
  }

 private:
  void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path folder_;
  std::unique_ptr<pc::Machine> machine_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ReadingMachine reader;
  static MachineMemory before;
  static MachineMemory after;
  // Text memory holds a mark of its own, which every cell no line reaches must keep; it is put
  // back where the last input's lines reached.
  static std::size_t marked_until = kTextBytes;
  pc::Machine& machine = reader.machine();
  pc::CurrentMachineScope scope(machine);
  machine.memory().Fill(kTextWindow, static_cast<std::uint32_t>(marked_until), 0xA5);
  machine.FindComponent<pc::Dos>()->StartProgram();
  ClearProgramState();
  PlaceProgramData();

  const std::span<const std::uint8_t> file(data, size);
  const std::uint16_t handle = reader.Open(file);
  before.Take(machine);
  const std::uint16_t count = ReadNfoLines(handle);
  PutTextLines(NfoLines, count, 0x0F);
  after.Take(machine);

  const std::vector<std::vector<std::uint8_t>> lines = ModelLines(file);
  CheckLines(lines, count);
  std::vector<std::uint8_t> expected_text = before.Text();
  marked_until = PlaceModelLines(lines, expected_text);
  if (after.Text() != expected_text) Fault("text memory differs from the model's");
  CheckUntouched(before, after);
  return 0;
}
