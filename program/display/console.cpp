// SPDX-License-Identifier: GPL-2.0-or-later
// The console layer over int 10h, int 16h, the BIOS data area and int 21h.
#include "program/display/console.h"

#include <cstdlib>

#include "pc/program_interface/delay.h"
#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/memory.h"

// Runs a program's text output, keys and delays on BIOS calls and direct writes to text memory.
// StartConsole has to come first: it settles a text mode, takes over the screen's attribute,
// calibrates the delay loop and hooks interrupt 1Bh. The hook only raises BreakPressed;
// ReadKeyCode and WriteLine act on it through CheckBreak, which leaves by EndProgram. That path
// puts the old vector back before DOS ends the program.
std::uint8_t TextAttribute;
std::uint8_t StartupAttribute;
bool BreakPressed;

namespace {

constexpr std::uint16_t kBiosDataSegment = 0x0040;
constexpr std::uint16_t kTimerCountOffset = 0x006C;
constexpr std::uint16_t kVideoModeOffset = 0x0049;
constexpr std::uint16_t kColumnsOffset = 0x004A;
constexpr std::uint16_t kRowsOffset = 0x0084;
// Head and tail of the keyboard ring buffer; equal values mean that it is empty.
constexpr std::uint16_t kKeyboardHeadOffset = 0x001A;
constexpr std::uint16_t kKeyboardTailOffset = 0x001C;

// Delay-loop iterations counted over one timer tick at start-up.
std::uint32_t DelayLoopsPerTick;
// The second code of an extended key, returned by the next ReadKeyCode.
std::uint8_t HeldScanCode;
// Filled by StartConsole and written back by ReleaseHooks.
pc::FarPointer SavedBreakVector;

void BreakHook(pc::Registers& /*registers*/) {
  // This runs inside an interrupt, so output and exit are left to CheckBreak in the main flow.
  BreakPressed = true;
}

std::uint16_t TimerCount() {
  return pc::PeekWord(kBiosDataSegment, kTimerCountOffset);
}

// Counts delay-loop iterations from one tick edge to the next.
void CalibrateDelay() {
  // The count has to begin on a tick edge; begun in the middle of a tick, it would cover only part
  // of one and make every delay too short.
  const std::uint16_t start = TimerCount();
  while (TimerCount() == start) pc::RunDelayLoop(1);
  const std::uint16_t edge = TimerCount();
  std::uint32_t count = 0;
  while (TimerCount() == edge) {
    pc::RunDelayLoop(1);
    ++count;
  }
  DelayLoopsPerTick = count;
}

std::uint16_t TextSegment() {
  // Mode 7, the monochrome text mode, has its text memory at B000h, the colour modes at B800h.
  return pc::PeekByte(kBiosDataSegment, kVideoModeOffset) == 7 ? 0xB000 : 0xB800;
}

void VideoBios(pc::Registers& registers) {
  pc::CallInterrupt(0x10, registers);
}

void SetCursor(std::uint8_t row, std::uint8_t column) {
  pc::Registers registers;
  registers.ax = 0x0200;
  registers.dx = static_cast<std::uint16_t>((row << 8) | column);
  VideoBios(registers);
}

void ScrollUpOneLine(std::uint8_t last_row, std::uint8_t last_column) {
  pc::Registers registers;
  registers.ax = 0x0601;
  registers.set_bh(TextAttribute);
  registers.cx = 0;
  registers.dx = static_cast<std::uint16_t>((last_row << 8) | last_column);
  VideoBios(registers);
}

// Writes text at the cursor into text memory in the current attribute, as direct video output
// does: CR, LF, backspace and bell act, everything else is stored.
void WriteText(std::string_view text) {
  // The cursor is fetched once, tracked in row and column and handed back to the BIOS at the end;
  // direct writes to text memory do not move it.
  pc::Registers registers;
  registers.ax = 0x0300;
  VideoBios(registers);
  std::uint8_t row = registers.dh();
  std::uint8_t column = registers.dl();
  const std::uint8_t columns = pc::PeekByte(kBiosDataSegment, kColumnsOffset);
  const std::uint8_t last_row = pc::PeekByte(kBiosDataSegment, kRowsOffset);
  const std::uint16_t segment = TextSegment();
  for (char character : text) {
    const auto code = static_cast<std::uint8_t>(character);
    switch (code) {
      case 0x07:
        break;
      case 0x08:
        if (column > 0) --column;
        break;
      case 0x0A:
        ++row;
        break;
      case 0x0D:
        column = 0;
        break;
      default: {
        // Two bytes a cell: in 80 columns, row 2, column 5 has its character at offset 330 and its
        // attribute at 331.
        const auto offset = static_cast<std::uint16_t>((row * columns + column) * 2);
        pc::PokeByte(segment, offset, code);
        pc::PokeByte(segment, static_cast<std::uint16_t>(offset + 1), TextAttribute);
        if (++column >= columns) {
          column = 0;
          ++row;
        }
        break;
      }
    }
    // Tested after each character, so a row that started on the screen is at most one too far and
    // a single scroll brings it back.
    if (row > last_row) {
      ScrollUpOneLine(last_row, static_cast<std::uint8_t>(columns - 1));
      row = last_row;
    }
  }
  SetCursor(row, column);
}

void ReleaseHooks() {
  // Left in place, the vector would point into memory that DOS frees when the program ends.
  pc::SetInterruptVector(0x1B, SavedBreakVector);
}

[[noreturn]] void EndProgram(std::uint8_t code) {
  ReleaseHooks();
  pc::Registers registers;
  registers.ax = static_cast<std::uint16_t>(0x4C00 | code);
  pc::CallInterrupt(0x21, registers);
  std::abort();  // DOS does not return from its exit
}

// Acts on a Ctrl-Break: the pending keys go, "^C" and a line break are written, exit code 255.
void CheckBreak() {
  if (!BreakPressed) return;
  // The flag is cleared before the shutdown output. WriteText does not test it, which keeps
  // CheckBreak from being entered again from here.
  BreakPressed = false;
  HeldScanCode = 0;
  // Moving the head up to the tail empties the buffer without reading the keys.
  pc::PokeWord(kBiosDataSegment, kKeyboardHeadOffset,
               pc::PeekWord(kBiosDataSegment, kKeyboardTailOffset));
  WriteText("^C\r\n");
  EndProgram(0xFF);
}

}  // namespace

void ClearConsoleState() {
  TextAttribute = 0;
  StartupAttribute = 0;
  BreakPressed = false;
  // With a count of zero DelayMs returns at once, so delays work only after StartConsole has
  // calibrated them.
  DelayLoopsPerTick = 0;
  HeldScanCode = 0;
  SavedBreakVector = {};
}

// Lists the same globals that ClearConsoleState zeroes; one added to this layer belongs in both.
void AddConsoleStateBlocks(StateBlocks& blocks) {
  StateBlock(blocks, TextAttribute);
  StateBlock(blocks, StartupAttribute);
  StateBlock(blocks, BreakPressed);
  StateBlock(blocks, DelayLoopsPerTick);
  StateBlock(blocks, HeldScanCode);
  StateBlock(blocks, SavedBreakVector);
}

void StartConsole() {
  pc::Registers registers;
  registers.ax = 0x0F00;
  VideoBios(registers);
  // Bit 7 is the keep-memory flag, not part of the mode number. Modes 0-3 and 7 are text and stay;
  // another one, such as 13h, is replaced by mode 3.
  const std::uint8_t mode = registers.al() & 0x7F;
  if (mode != 7 && mode > 3) {
    registers = {};
    registers.ax = 0x0003;
    VideoBios(registers);
  }
  registers = {};
  registers.ax = 0x0800;
  VideoBios(registers);
  // Read after a possible mode set, which changes the cell under the cursor. The mask drops the
  // blink bit: CFh becomes 4Fh.
  StartupAttribute = registers.ah() & 0x7F;
  TextAttribute = StartupAttribute;
  CalibrateDelay();
  // The old vector must be fetched before the hook goes in; a second run of StartConsole would
  // save BreakHook itself.
  SavedBreakVector = pc::GetInterruptVector(0x1B);
  pc::SetInterruptVector(0x1B, pc::CodeAddress(BreakHook));
}

void SetTextMode(std::uint8_t mode) {
  pc::Registers registers;
  registers.ax = mode;
  VideoBios(registers);
  TextAttribute = StartupAttribute;
}

void ClearScreen() {
  pc::Registers registers;
  registers.ax = 0x0600;
  registers.set_bh(TextAttribute);
  registers.cx = 0;
  // The rows field already holds the last row's number, while the columns field is a count and
  // needs the 1 taken off.
  registers.set_dh(pc::PeekByte(kBiosDataSegment, kRowsOffset));
  registers.set_dl(static_cast<std::uint8_t>(pc::PeekByte(kBiosDataSegment, kColumnsOffset) - 1));
  VideoBios(registers);
  SetCursor(0, 0);
}

void SetTextColour(std::uint8_t colour) {
  // Keeps the background and drops the blink bit: 1Fh with colour 0Eh gives 1Eh. The colour is not
  // masked, so its bit 7 would turn blinking on.
  TextAttribute = static_cast<std::uint8_t>((TextAttribute & 0x70) | colour);
}

void SetTextBackground(std::uint8_t colour) {
  // Keeps foreground and blink bit, and takes three bits of colour: 1Eh with colour 4 gives 4Eh.
  TextAttribute = static_cast<std::uint8_t>((TextAttribute & 0x8F) | ((colour & 7) << 4));
}

// At 10,000 iterations a tick, 1000 ms comes to 182,065 iterations, about 18.2 ticks. The product
// needs 64 bits, and the division comes last so that little is lost to rounding.
void DelayMs(std::uint16_t milliseconds) {
  // One tick's iterations scaled to a millisecond: 1,193,182 / 65,536 ticks a second.
  const std::uint64_t iterations =
      static_cast<std::uint64_t>(milliseconds) * DelayLoopsPerTick * 1'193'182 / (65'536ULL * 1000);
  std::uint64_t left = iterations;
  while (left > 0) {
    const auto chunk = static_cast<std::uint32_t>(left < 1000 ? left : 1000);
    pc::RunDelayLoop(chunk);
    left -= chunk;
  }
}

bool KeyAvailable() {
  // The second half of an extended key is no longer in the BIOS buffer, so it has to be reported
  // from here.
  if (HeldScanCode != 0) return true;
  pc::Registers registers;
  registers.ax = 0x0100;
  pc::CallInterrupt(0x16, registers);
  return !registers.zero;
}

std::uint8_t ReadKeyCode() {
  CheckBreak();
  if (HeldScanCode != 0) {
    const std::uint8_t code = HeldScanCode;
    HeldScanCode = 0;
    return code;
  }
  pc::Registers registers;
  registers.ax = 0x0000;
  pc::CallInterrupt(0x16, registers);
  // Checked again because Ctrl-Break may have come during the wait for a key.
  CheckBreak();
  if (registers.ax == 0) return 3;  // the entry Ctrl-Break leaves in the buffer
  // An extended key takes two calls: F1 arrives as 3B00h, so this call returns 0 and the next one
  // 3Bh. The test for AX = 0 comes first, since a held code of 0 means that none is held.
  if (registers.al() == 0) HeldScanCode = registers.ah();
  return registers.al();
}

void WriteLine(std::string_view text) {
  CheckBreak();
  WriteText(text);
  WriteText("\r\n");
}

void ExitProgram() {
  EndProgram(0);
}
