// SPDX-License-Identifier: GPL-2.0-or-later
// Finding, reading, placing and scrolling the NFO file.
#include "program/nfo/nfo_viewer.h"

#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/memory.h"
#include "program/display/console.h"
#include "program/sequence/program_data.h"

std::array<TextLine, kNfoLineCapacity> NfoLines;
std::uint16_t NfoLineCount;

namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kEndOfText = 0x1A;  // Ctrl-Z
constexpr std::size_t kMaximumNameLength = 79;

struct ScrollLeg {
  std::uint16_t first;
  std::uint16_t last;
  std::uint16_t pause_ms;
};
constexpr std::array<ScrollLeg, 7> kScrollScript = {{
    {0, 122, 1200},
    {122, 170, 1200},
    {170, 234, 1200},
    {234, 633, 2000},
    {633, 698, 1200},
    {698, 1094, 1200},
    {1094, 1475, 0},
}};

// The file, read through DOS in buffer-sized pieces into the data segment.
class FileReader {
 public:
  explicit FileReader(std::uint16_t handle) : handle_(handle) {}

  // The next byte without taking it; -1 at the end of the file or after a read error.
  int Peek() {
    if (position_ == filled_ && !Refill()) return -1;
    return pc::PeekByte(ProgramData.file_buffer.segment,
                        static_cast<std::uint16_t>(ProgramData.file_buffer.offset + position_));
  }
  void Take() { ++position_; }

 private:
  bool Refill() {
    if (ended_) return false;
    pc::Registers registers;
    registers.ax = 0x3F00;
    registers.bx = handle_;
    registers.cx = kFileBufferSize;
    registers.ds = ProgramData.file_buffer.segment;
    registers.dx = ProgramData.file_buffer.offset;
    pc::CallInterrupt(0x21, registers);
    position_ = 0;
    filled_ = registers.carry ? 0 : registers.ax;
    ended_ = filled_ == 0;
    return !ended_;
  }

  std::uint16_t handle_;
  std::uint16_t position_ = 0;
  std::uint16_t filled_ = 0;
  bool ended_ = false;
};

// Copies `text` as an ASCIIZ name of at most 79 characters into the name buffer.
void PlaceName(std::string_view text) {
  const std::size_t length = text.size() < kMaximumNameLength ? text.size() : kMaximumNameLength;
  const pc::FarPointer buffer = ProgramData.name_buffer;
  for (std::size_t i = 0; i < length; ++i) {
    pc::PokeByte(buffer.segment, static_cast<std::uint16_t>(buffer.offset + i),
                 static_cast<std::uint8_t>(text[i]));
  }
  pc::PokeByte(buffer.segment, static_cast<std::uint16_t>(buffer.offset + length), 0);
}

}  // namespace

void ClearNfoState() {
  NfoLines = {};
  NfoLineCount = 0;
}

bool FileExists(std::string_view name) {
  PlaceName(name);
  pc::Registers registers;
  registers.ax = 0x1A00;  // the search's results go to our own transfer area
  registers.ds = ProgramData.search_record.segment;
  registers.dx = ProgramData.search_record.offset;
  pc::CallInterrupt(0x21, registers);
  registers = {};
  registers.ax = 0x4E00;
  registers.cx = 0x0020;  // ordinary files, read-only or not
  registers.ds = ProgramData.name_buffer.segment;
  registers.dx = ProgramData.name_buffer.offset;
  pc::CallInterrupt(0x21, registers);
  return !registers.carry;
}

std::uint16_t ReadNfoLines(std::uint16_t handle) {
  FileReader file(handle);
  std::uint16_t count = 0;
  // The end of text is tested before each line; the table's room ends the reading too.
  while (count < kNfoLineCapacity) {
    const int first = file.Peek();
    if (first < 0 || first == kEndOfText) break;
    TextLine& line = NfoLines[count];
    line.length = 0;
    for (;;) {
      const int byte = file.Peek();
      if (byte < 0 || byte == kEndOfText) break;  // the line counts; the text ends with it
      file.Take();
      if (byte == kCarriageReturn) {
        if (file.Peek() == kLineFeed) file.Take();
        break;
      }
      if (line.length < line.characters.size())
        line.characters[line.length++] = static_cast<std::uint8_t>(byte);
    }
    ++count;
  }
  return count;
}

void RunNfoViewer() {
  SetTextBackground(0);
  SetTextColour(15);
  ClearScreen();
  LoadCharSet();
  NfoLineCount = 0;
  PlaceName("vornask.nfo");
  pc::Registers registers;
  registers.ax = 0x3D00;  // open for reading
  registers.ds = ProgramData.name_buffer.segment;
  registers.dx = ProgramData.name_buffer.offset;
  pc::CallInterrupt(0x21, registers);
  if (!registers.carry) {
    const std::uint16_t handle = registers.ax;
    NfoLineCount = ReadNfoLines(handle);
    registers = {};
    registers.ax = 0x3E00;
    registers.bx = handle;
    pc::CallInterrupt(0x21, registers);
  }
  PutTextLines(NfoLines, NfoLineCount, 0x0F);
  for (const ScrollLeg& leg : kScrollScript) {
    for (std::uint32_t position = leg.first; position <= leg.last; ++position) {
      SetScrollLine(static_cast<std::uint16_t>(position));
    }
    DelayMs(leg.pause_ms);
  }
  SetTextMode(3);
}
