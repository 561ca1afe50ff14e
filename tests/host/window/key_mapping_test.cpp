// SPDX-License-Identifier: GPL-2.0-or-later
// The host's physical keys as PC keys: the table of SDL scancodes to set-1 scan codes, the bytes
// of presses and releases, and what the keyboard BIOS of a built machine makes of them.
#include <SDL_keyboard.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/common/key_table.h"
#include "host/common/pc_keys.h"
#include "pc/build_machine.h"
#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/memory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The scan code alone does not name a key: 0x1C is Return when `extended` is false and the
// keypad's Enter when it is true, the one sent with an 0xE0 prefix.
struct TableCase {
  SDL_Scancode scancode;
  std::uint8_t scan_code;
  bool extended;
};

TEST(KeyMappingTable, PhysicalKeysGiveTheirSetOneCodes) {
  // Runs of neighbouring keys are mostly checked at their ends, such as Q and P at 0x10 and 0x19,
  // or F1 and F10 at 0x3B and 0x44. Two host keys may share one PC key: the backslash and the
  // non-US hash both give 0x2B.
  const TableCase cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01, false},
      {SDL_SCANCODE_1, 0x02, false},
      {SDL_SCANCODE_0, 0x0B, false},
      {SDL_SCANCODE_MINUS, 0x0C, false},
      {SDL_SCANCODE_EQUALS, 0x0D, false},
      {SDL_SCANCODE_BACKSPACE, 0x0E, false},
      {SDL_SCANCODE_TAB, 0x0F, false},
      {SDL_SCANCODE_Q, 0x10, false},
      {SDL_SCANCODE_P, 0x19, false},
      {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
      {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
      {SDL_SCANCODE_RETURN, 0x1C, false},
      {SDL_SCANCODE_LCTRL, 0x1D, false},
      {SDL_SCANCODE_A, 0x1E, false},
      {SDL_SCANCODE_L, 0x26, false},
      {SDL_SCANCODE_SEMICOLON, 0x27, false},
      {SDL_SCANCODE_APOSTROPHE, 0x28, false},
      {SDL_SCANCODE_GRAVE, 0x29, false},
      {SDL_SCANCODE_LSHIFT, 0x2A, false},
      {SDL_SCANCODE_BACKSLASH, 0x2B, false},
      {SDL_SCANCODE_NONUSHASH, 0x2B, false},
      {SDL_SCANCODE_Z, 0x2C, false},
      {SDL_SCANCODE_M, 0x32, false},
      {SDL_SCANCODE_COMMA, 0x33, false},
      {SDL_SCANCODE_PERIOD, 0x34, false},
      {SDL_SCANCODE_SLASH, 0x35, false},
      {SDL_SCANCODE_RSHIFT, 0x36, false},
      {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
      {SDL_SCANCODE_LALT, 0x38, false},
      {SDL_SCANCODE_SPACE, 0x39, false},
      {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
      {SDL_SCANCODE_F1, 0x3B, false},
      {SDL_SCANCODE_F10, 0x44, false},
      {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
      {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
      {SDL_SCANCODE_KP_7, 0x47, false},
      {SDL_SCANCODE_KP_8, 0x48, false},
      {SDL_SCANCODE_KP_9, 0x49, false},
      {SDL_SCANCODE_KP_MINUS, 0x4A, false},
      {SDL_SCANCODE_KP_4, 0x4B, false},
      {SDL_SCANCODE_KP_5, 0x4C, false},
      {SDL_SCANCODE_KP_6, 0x4D, false},
      {SDL_SCANCODE_KP_PLUS, 0x4E, false},
      {SDL_SCANCODE_KP_1, 0x4F, false},
      {SDL_SCANCODE_KP_2, 0x50, false},
      {SDL_SCANCODE_KP_3, 0x51, false},
      {SDL_SCANCODE_KP_0, 0x52, false},
      {SDL_SCANCODE_KP_PERIOD, 0x53, false},
      {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
      {SDL_SCANCODE_F11, 0x57, false},
      {SDL_SCANCODE_F12, 0x58, false},
      // The grey keys of the enhanced keyboard.
      {SDL_SCANCODE_KP_ENTER, 0x1C, true},
      {SDL_SCANCODE_RCTRL, 0x1D, true},
      {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
      {SDL_SCANCODE_RALT, 0x38, true},
      {SDL_SCANCODE_HOME, 0x47, true},
      {SDL_SCANCODE_UP, 0x48, true},
      {SDL_SCANCODE_PAGEUP, 0x49, true},
      {SDL_SCANCODE_LEFT, 0x4B, true},
      {SDL_SCANCODE_RIGHT, 0x4D, true},
      {SDL_SCANCODE_END, 0x4F, true},
      {SDL_SCANCODE_DOWN, 0x50, true},
      {SDL_SCANCODE_PAGEDOWN, 0x51, true},
      {SDL_SCANCODE_INSERT, 0x52, true},
      {SDL_SCANCODE_DELETE, 0x53, true},
  };
  for (const TableCase& key : cases) {
    const auto mapped = host::PcKeyForUsage(key.scancode);
    // Stops the test for a key without a mapping, because the next line dereferences the result.
    ASSERT_TRUE(mapped) << SDL_GetScancodeName(key.scancode);
    EXPECT_EQ(*mapped, (host::PcKey{key.scan_code, key.extended}))
        << SDL_GetScancodeName(key.scancode);
  }
}

// The recorder's key names and the window's keys must be the same keys.
TEST(KeyMappingTable, AgreesWithTheRecordersKeyNames) {
  // Pairs each name with the SDL scancode of the same key. The runs are computed from their first
  // scancode, and the keys that follow no pattern are listed one by one.
  std::vector<std::pair<std::string, SDL_Scancode>> named;
  // SDL numbers the letters in alphabetical order, not by their place on the keyboard, so i = 25
  // gives "z" and SDL_SCANCODE_Z.
  for (int i = 0; i < 26; ++i)
    named.emplace_back(std::string(1, static_cast<char>('a' + i)),
                       static_cast<SDL_Scancode>(SDL_SCANCODE_A + i));
  // SDL puts 0 after 9, so the run goes from "1" to "9" (i = 8) and "0" is added by itself.
  for (int i = 0; i < 9; ++i)
    named.emplace_back(std::to_string(i + 1), static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i));
  named.emplace_back("0", SDL_SCANCODE_0);
  // F1 to F12 are consecutive in SDL, so i = 11 gives "f12"; in set 1 they are not, as F10 is 0x44
  // and F11 is 0x57.
  for (int i = 0; i < 12; ++i)
    named.emplace_back("f" + std::to_string(i + 1), static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i));
  const std::pair<const char*, SDL_Scancode> others[] = {
      {"space", SDL_SCANCODE_SPACE},
      {"enter", SDL_SCANCODE_RETURN},
      {"esc", SDL_SCANCODE_ESCAPE},
      {"tab", SDL_SCANCODE_TAB},
      {"backspace", SDL_SCANCODE_BACKSPACE},
      {"up", SDL_SCANCODE_UP},
      {"down", SDL_SCANCODE_DOWN},
      {"left", SDL_SCANCODE_LEFT},
      {"right", SDL_SCANCODE_RIGHT},
      {"home", SDL_SCANCODE_HOME},
      {"end", SDL_SCANCODE_END},
      {"pgup", SDL_SCANCODE_PAGEUP},
      {"pgdn", SDL_SCANCODE_PAGEDOWN},
      {"ins", SDL_SCANCODE_INSERT},
      {"del", SDL_SCANCODE_DELETE},
      {"minus", SDL_SCANCODE_MINUS},
      {"equals", SDL_SCANCODE_EQUALS},
      {"comma", SDL_SCANCODE_COMMA},
      {"period", SDL_SCANCODE_PERIOD},
      {"slash", SDL_SCANCODE_SLASH},
      {"semicolon", SDL_SCANCODE_SEMICOLON},
      {"quote", SDL_SCANCODE_APOSTROPHE},
      {"backquote", SDL_SCANCODE_GRAVE},
      {"backslash", SDL_SCANCODE_BACKSLASH},
      {"lbracket", SDL_SCANCODE_LEFTBRACKET},
      {"rbracket", SDL_SCANCODE_RIGHTBRACKET},
  };
  for (const auto& [name, scancode] : others) named.emplace_back(name, scancode);
  for (const auto& [name, scancode] : named) {
    // Compares the two lookups with each other, not with a literal code; the codes themselves are
    // pinned by the table test above.
    EXPECT_EQ(host::PcKeyForUsage(scancode), host::KeyNamed(name)) << name;
  }
}

TEST(KeyMappingBytes, PressesReleasesPauseAndBreak) {
  struct BytesCase {
    const char* what;
    SDL_Scancode scancode;
    bool pressed;
    // Passed in by the caller, since the translation of Pause depends on whether Ctrl is down at
    // that moment.
    bool ctrl_held;
    Bytes bytes;
  };
  // A release is the press code with bit 7 set: 0x1E becomes 0x9E, and an extended key keeps its
  // prefix, so Delete's 0x53 goes up as 0xE0, 0xD3. Pause sends its press and release together
  // when it goes down, so its own release sends nothing. With Ctrl it becomes 0xE0, 0x46 and has a
  // release of its own, 0xE0, 0xC6.
  const BytesCase cases[] = {
      {"A down", SDL_SCANCODE_A, true, false, {0x1E}},
      {"A up", SDL_SCANCODE_A, false, false, {0x9E}},
      {"A up with Ctrl", SDL_SCANCODE_A, false, true, {0x9E}},
      {"right Ctrl down", SDL_SCANCODE_RCTRL, true, false, {0xE0, 0x1D}},
      {"right Ctrl up", SDL_SCANCODE_RCTRL, false, true, {0xE0, 0x9D}},
      {"Delete up", SDL_SCANCODE_DELETE, false, false, {0xE0, 0xD3}},
      {"Pause down", SDL_SCANCODE_PAUSE, true, false, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
      {"Pause up", SDL_SCANCODE_PAUSE, false, false, {}},
      {"Ctrl+Pause down", SDL_SCANCODE_PAUSE, true, true, {0xE0, 0x46}},
      {"Ctrl+Pause up", SDL_SCANCODE_PAUSE, false, true, {0xE0, 0xC6}},
      {"Ctrl+ScrollLock down", SDL_SCANCODE_SCROLLLOCK, true, true, {0x46}},
      // Keys the PC's keyboard does not have send nothing.
      {"left GUI", SDL_SCANCODE_LGUI, true, false, {}},
      {"Print Screen", SDL_SCANCODE_PRINTSCREEN, true, false, {}},
      {"unknown", SDL_SCANCODE_UNKNOWN, true, false, {}},
      {"F13", SDL_SCANCODE_F13, true, false, {}},
  };
  for (const BytesCase& key : cases) {
    // An empty list is an expected result too, so a key that should stay silent fails here if it
    // sends even one byte.
    EXPECT_EQ(host::ScanCodesForUsage(key.scancode, key.pressed, key.ctrl_held), key.bytes)
        << key.what;
  }
}

// --- Through the keyboard BIOS of a built machine ---

struct HostKeyEvent {
  // The host's side of a key event. Type() turns it into PC bytes, so the BIOS tests go through
  // the same translation that the byte test checks alone.
  SDL_Scancode scancode;
  bool pressed;
};

constexpr HostKeyEvent Down(SDL_Scancode scancode) {
  return {scancode, true};
}
constexpr HostKeyEvent Up(SDL_Scancode scancode) {
  return {scancode, false};
}

// Runs host key events through a whole machine: Type() translates and schedules them, and
// TakeKeyWords() then reads what the BIOS put in its buffer. Event time and the Ctrl count carry
// on from one Type() to the next within a test.
class KeyMappingBiosTest : public ::testing::Test {
 protected:
  // The scope is made from the machine, so `machine_` must stay declared before `scope_`: members
  // are built in that order and destroyed in reverse.
  KeyMappingBiosTest() : machine_(pc::BuildMachine({})), scope_(*machine_) {}

  // Sends host key events a typist's pace apart, with Ctrl held as the window host tracks it.
  void Type(const std::vector<HostKeyEvent>& events) {
    for (const HostKeyEvent& event : events) {
      // Counts both Ctrl keys, so letting go of one while the other is down still counts as held.
      // The count changes before the translation, so a Ctrl press already sees itself held. Each
      // Ctrl press needs its release in some later event, or the count stays up for the calls that
      // follow.
      if (event.scancode == SDL_SCANCODE_LCTRL || event.scancode == SDL_SCANCODE_RCTRL)
        ctrl_keys_down_ += event.pressed ? 1 : -1;
      const Bytes bytes =
          host::ScanCodesForUsage(event.scancode, event.pressed, ctrl_keys_down_ > 0);
      // Time moves on even for an event that sends no bytes, such as the release of Pause. From a
      // fresh fixture, a modifier and a key fall at 10, 20, 30 and 40 ms.
      event_time_ps_ += pc::Milliseconds(10);
      if (!bytes.empty()) machine_->keyboard().Schedule(event_time_ps_, bytes);
    }
    // The bytes were only scheduled; this runs the machine through them, with 10 ms more for the
    // last. After four events it stands at 50 ms, which is where the next call puts its first
    // event.
    machine_->AdvanceTo(event_time_ps_ + pc::Milliseconds(10));
  }

  // Every key word in the buffer, as int 16h AH=10h hands them out.
  std::vector<std::uint16_t> TakeKeyWords() {
    std::vector<std::uint16_t> words;
    for (;;) {
      pc::Registers registers;
      // AH=11h only looks: it sets the zero flag when no key waits. It has to come first, because
      // AH=10h on an empty buffer would wait for a key.
      registers.ax = 0x1100;
      pc::CallInterrupt(0x16, registers);
      if (registers.zero) return words;
      // The check gave its answer in AX, so the function number is loaded again before the call
      // that removes the word.
      registers.ax = 0x1000;
      pc::CallInterrupt(0x16, registers);
      words.push_back(registers.ax);
    }
  }

  // Bit 7 of the BIOS data byte at 0040:0071 records a Ctrl+Break. Nothing in the fixture clears
  // it, so a test that expects it more than once has to.
  bool BreakFlagSet() { return (pc::PeekByte(0x0040, 0x0071) & 0x80) != 0; }

  std::unique_ptr<pc::Machine> machine_;
  pc::CurrentMachineScope scope_;
  pc::Picoseconds event_time_ps_ = 0;
  int ctrl_keys_down_ = 0;
};

// One test instance: the events to type and the single word that they must leave.
struct WordCase {
  const char* name;
  std::vector<HostKeyEvent> events;
  std::uint16_t word;  // as int 16h AH=10h gives it
};

// Found by GoogleTest through the type's namespace, so that a failure shows the case's name
// instead of the raw bytes of the struct.
void PrintTo(const WordCase& word_case, std::ostream* out) {
  *out << word_case.name;
}

class KeyWordTest : public KeyMappingBiosTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(KeyWordTest, BiosMakesTheKeyWord) {
  Type(GetParam().events);
  // Compares the whole list, so a second word from a release or a modifier fails as surely as a
  // wrong one.
  EXPECT_EQ(TakeKeyWords(), std::vector<std::uint16_t>{GetParam().word});
  EXPECT_FALSE(BreakFlagSet());
}

std::vector<HostKeyEvent> Tap(SDL_Scancode key) {
  return {Down(key), Up(key)};
}
// The modifier goes down first and up last, so both edges of the key happen under it.
std::vector<HostKeyEvent> With(SDL_Scancode modifier, SDL_Scancode key) {
  return {Down(modifier), Down(key), Up(key), Up(modifier)};
}

// The high byte is usually the scan code and the low byte the character: A gives 0x1E61, with
// Shift 0x1E41, with Ctrl 0x1E01 and with Alt 0x1E00. The grey cursor keys carry 0xE0 as the low
// byte, which tells Up, 0x48E0, from the keypad's 8, 0x4800. The keypad's Enter and slash have
// 0xE0 in the high byte instead. Names become part of the test names, so they must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyWordTest,
    ::testing::Values(
        WordCase{"Letter", Tap(SDL_SCANCODE_A), 0x1E61},
        WordCase{"ShiftLetter", With(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_A), 0x1E41},
        WordCase{"RightShiftLetter", With(SDL_SCANCODE_RSHIFT, SDL_SCANCODE_Z), 0x2C5A},
        WordCase{"CtrlLetter", With(SDL_SCANCODE_LCTRL, SDL_SCANCODE_A), 0x1E01},
        WordCase{"RightCtrlLetter", With(SDL_SCANCODE_RCTRL, SDL_SCANCODE_A), 0x1E01},
        WordCase{"AltLetter", With(SDL_SCANCODE_LALT, SDL_SCANCODE_A), 0x1E00},
        WordCase{"RightAltLetter", With(SDL_SCANCODE_RALT, SDL_SCANCODE_A), 0x1E00},
        WordCase{"ShiftDigit", With(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_2), 0x0340},
        WordCase{"Enter", Tap(SDL_SCANCODE_RETURN), 0x1C0D},
        WordCase{"Escape", Tap(SDL_SCANCODE_ESCAPE), 0x011B},
        WordCase{"Backspace", Tap(SDL_SCANCODE_BACKSPACE), 0x0E08},
        WordCase{"Space", Tap(SDL_SCANCODE_SPACE), 0x3920},
        WordCase{"F1", Tap(SDL_SCANCODE_F1), 0x3B00},
        WordCase{"ShiftF1", With(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_F1), 0x5400},
        WordCase{"F10", Tap(SDL_SCANCODE_F10), 0x4400},
        WordCase{"F11", Tap(SDL_SCANCODE_F11), 0x8500},
        WordCase{"F12", Tap(SDL_SCANCODE_F12), 0x8600},
        WordCase{"Up", Tap(SDL_SCANCODE_UP), 0x48E0},
        WordCase{"Down", Tap(SDL_SCANCODE_DOWN), 0x50E0},
        WordCase{"Left", Tap(SDL_SCANCODE_LEFT), 0x4BE0},
        WordCase{"Right", Tap(SDL_SCANCODE_RIGHT), 0x4DE0},
        WordCase{"CtrlUp", With(SDL_SCANCODE_LCTRL, SDL_SCANCODE_UP), 0x8DE0},
        WordCase{"AltUp", With(SDL_SCANCODE_LALT, SDL_SCANCODE_UP), 0x9800},
        WordCase{"Insert", Tap(SDL_SCANCODE_INSERT), 0x52E0},
        WordCase{"Delete", Tap(SDL_SCANCODE_DELETE), 0x53E0},
        WordCase{"Home", Tap(SDL_SCANCODE_HOME), 0x47E0},
        WordCase{"End", Tap(SDL_SCANCODE_END), 0x4FE0},
        WordCase{"PageUp", Tap(SDL_SCANCODE_PAGEUP), 0x49E0},
        WordCase{"PageDown", Tap(SDL_SCANCODE_PAGEDOWN), 0x51E0},
        WordCase{"KeypadEight", Tap(SDL_SCANCODE_KP_8), 0x4800},
        WordCase{"ShiftKeypadEight", With(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_KP_8), 0x4838},
        WordCase{"KeypadEnter", Tap(SDL_SCANCODE_KP_ENTER), 0xE00D},
        WordCase{"KeypadSlash", Tap(SDL_SCANCODE_KP_DIVIDE), 0xE02F},
        WordCase{"KeypadStar", Tap(SDL_SCANCODE_KP_MULTIPLY), 0x372A},
        WordCase{"KeypadMinus", Tap(SDL_SCANCODE_KP_MINUS), 0x4A2D},
        // Pause makes no key word: it holds the machine until the next key, which is gone with
        // the hold; its six bytes leave the key after that alone.
        WordCase{"PauseThenLetters",
                 {Down(SDL_SCANCODE_PAUSE), Up(SDL_SCANCODE_PAUSE), Down(SDL_SCANCODE_B),
                  Up(SDL_SCANCODE_B), Down(SDL_SCANCODE_C), Up(SDL_SCANCODE_C)},
                 0x2E63}),
    [](const ::testing::TestParamInfo<WordCase>& key) { return std::string(key.param.name); });

TEST_F(KeyMappingBiosTest, CtrlPauseAndCtrlScrollLockAreCtrlBreak) {
  // All four pairs run on one machine, so each round has to leave the Ctrl count at zero and the
  // buffer empty for the next.
  for (const SDL_Scancode ctrl : {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL}) {
    for (const SDL_Scancode key : {SDL_SCANCODE_PAUSE, SDL_SCANCODE_SCROLLLOCK}) {
      const std::string what =
          std::string(SDL_GetScancodeName(ctrl)) + "+" + SDL_GetScancodeName(key);
      // Cleared in each round, or the flag left by the pair before would pass the check for this
      // one.
      pc::PokeByte(0x0040, 0x0071, 0);
      Type({Down(SDL_SCANCODE_A), Up(SDL_SCANCODE_A)});  // typed ahead; Break empties the buffer
      // The two keys arrive as different bytes, 0xE0 0x46 for Pause and a plain 0x46 for Scroll
      // Lock, and both have to count as Break.
      Type(With(ctrl, key));
      // The list compared below also proves that the A typed ahead is gone, since its 0x1E61 would
      // come first.
      EXPECT_TRUE(BreakFlagSet()) << what;
      // The BIOS leaves one empty key word in the buffer for Break.
      EXPECT_EQ(TakeKeyWords(), std::vector<std::uint16_t>{0x0000}) << what;
    }
  }
}

}  // namespace
