// SPDX-License-Identifier: GPL-2.0-or-later
// The host's physical keys as PC keys: the table of USB HID usages (the keyboard page of the
// USB HID Usage Tables) to set-1 scan codes, the bytes of presses and releases, and the key words
// that the keyboard BIOS makes of keys sent through the host session, as every host sends them.
#include "host/common/key_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/common/host_session.h"
#include "host/common/pc_keys.h"
#include "pc/core/machine.h"
#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/memory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The usages of the keys below, written out from the usage tables.
enum Usage : int {
  // Letters run without a gap from A at 0x04 to Z at 0x1D (0x04 + 25), so the name test can count
  // up from kA and only letters used by themselves need an entry here.
  kA = 0x04,
  kB = 0x05,
  kC = 0x06,
  kL = 0x0F,
  kM = 0x10,
  kP = 0x13,
  kQ = 0x14,
  kZ = 0x1D,
  // The digit row runs 1 to 9 and then 0, as on the keyboard, so kDigit1 + 8 is the 9 at 0x26 and
  // 0 needs its own entry.
  kDigit1 = 0x1E,
  kDigit2 = 0x1F,
  kDigit0 = 0x27,
  kReturn = 0x28,
  kEscape = 0x29,
  kBackspace = 0x2A,
  kTab = 0x2B,
  kSpace = 0x2C,
  kMinus = 0x2D,
  kEquals = 0x2E,
  kLeftBracket = 0x2F,
  kRightBracket = 0x30,
  kBackslash = 0x31,
  // A usage of its own, but it shares set-1 code 0x2B with kBackslash; the two can't be told apart
  // once they are scan codes.
  kNonUsHash = 0x32,
  kSemicolon = 0x33,
  kApostrophe = 0x34,
  kGrave = 0x35,
  kComma = 0x36,
  kPeriod = 0x37,
  kSlash = 0x38,
  kCapsLock = 0x39,
  kF1 = 0x3A,
  kF10 = 0x43,
  kF11 = 0x44,
  kF12 = 0x45,
  kPrintScreen = 0x46,
  kScrollLock = 0x47,
  kPause = 0x48,
  kInsert = 0x49,
  kHome = 0x4A,
  kPageUp = 0x4B,
  kDelete = 0x4C,
  kEnd = 0x4D,
  kPageDown = 0x4E,
  kRight = 0x4F,
  kLeft = 0x50,
  kDown = 0x51,
  kUp = 0x52,
  kNumLock = 0x53,
  kKeypadDivide = 0x54,
  kKeypadMultiply = 0x55,
  kKeypadMinus = 0x56,
  kKeypadPlus = 0x57,
  kKeypadEnter = 0x58,
  // Keypad usages count up by digit while the scan codes follow the rows of keys: 1 to 3 are 0x4F
  // to 0x51, 4 to 6 are 0x4B to 0x4D and 7 to 9 are 0x47 to 0x49. No fixed offset turns one into
  // the other.
  kKeypad1 = 0x59,
  kKeypad2 = 0x5A,
  kKeypad3 = 0x5B,
  kKeypad4 = 0x5C,
  kKeypad5 = 0x5D,
  kKeypad6 = 0x5E,
  kKeypad7 = 0x5F,
  kKeypad8 = 0x60,
  kKeypad9 = 0x61,
  kKeypad0 = 0x62,
  kKeypadPeriod = 0x63,
  kNonUsBackslash = 0x64,
  // Here as a usage that must give no bytes, like left GUI and Print Screen.
  kF13 = 0x68,
  kLeftCtrl = 0xE0,
  kLeftShift = 0xE1,
  kLeftAlt = 0xE2,
  kLeftGui = 0xE3,
  kRightCtrl = 0xE4,
  kRightShift = 0xE5,
  kRightAlt = 0xE6,
};

// One row of the expected mapping. `extended` marks the keys whose code follows an 0xE0 prefix,
// which is what separates, say, Home from keypad 7: both are 0x47.
struct TableCase {
  const char* name;
  int usage;
  std::uint8_t scan_code;
  bool extended;
};

TEST(KeyTable, PhysicalKeysGiveTheirSetOneCodes) {
  const TableCase cases[] = {
      {"Escape", kEscape, 0x01, false},
      {"1", kDigit1, 0x02, false},
      {"0", kDigit0, 0x0B, false},
      {"-", kMinus, 0x0C, false},
      {"=", kEquals, 0x0D, false},
      {"Backspace", kBackspace, 0x0E, false},
      {"Tab", kTab, 0x0F, false},
      {"Q", kQ, 0x10, false},
      {"P", kP, 0x19, false},
      {"[", kLeftBracket, 0x1A, false},
      {"]", kRightBracket, 0x1B, false},
      {"Return", kReturn, 0x1C, false},
      {"left Ctrl", kLeftCtrl, 0x1D, false},
      {"A", kA, 0x1E, false},
      {"L", kL, 0x26, false},
      {";", kSemicolon, 0x27, false},
      {"'", kApostrophe, 0x28, false},
      {"`", kGrave, 0x29, false},
      {"left Shift", kLeftShift, 0x2A, false},
      {"\\", kBackslash, 0x2B, false},
      {"non-US #", kNonUsHash, 0x2B, false},
      {"Z", kZ, 0x2C, false},
      {"M", kM, 0x32, false},
      {",", kComma, 0x33, false},
      {".", kPeriod, 0x34, false},
      {"/", kSlash, 0x35, false},
      {"right Shift", kRightShift, 0x36, false},
      {"keypad *", kKeypadMultiply, 0x37, false},
      {"left Alt", kLeftAlt, 0x38, false},
      {"Space", kSpace, 0x39, false},
      {"Caps Lock", kCapsLock, 0x3A, false},
      {"F1", kF1, 0x3B, false},
      {"F10", kF10, 0x44, false},
      {"Num Lock", kNumLock, 0x45, false},
      {"Scroll Lock", kScrollLock, 0x46, false},
      {"keypad 7", kKeypad7, 0x47, false},
      {"keypad 8", kKeypad8, 0x48, false},
      {"keypad 9", kKeypad9, 0x49, false},
      {"keypad -", kKeypadMinus, 0x4A, false},
      {"keypad 4", kKeypad4, 0x4B, false},
      {"keypad 5", kKeypad5, 0x4C, false},
      {"keypad 6", kKeypad6, 0x4D, false},
      {"keypad +", kKeypadPlus, 0x4E, false},
      {"keypad 1", kKeypad1, 0x4F, false},
      {"keypad 2", kKeypad2, 0x50, false},
      {"keypad 3", kKeypad3, 0x51, false},
      {"keypad 0", kKeypad0, 0x52, false},
      {"keypad .", kKeypadPeriod, 0x53, false},
      {"non-US \\", kNonUsBackslash, 0x56, false},
      {"F11", kF11, 0x57, false},
      {"F12", kF12, 0x58, false},
      // The grey keys of the enhanced keyboard.
      {"keypad Enter", kKeypadEnter, 0x1C, true},
      {"right Ctrl", kRightCtrl, 0x1D, true},
      {"keypad /", kKeypadDivide, 0x35, true},
      {"right Alt", kRightAlt, 0x38, true},
      {"Home", kHome, 0x47, true},
      {"Up", kUp, 0x48, true},
      {"Page Up", kPageUp, 0x49, true},
      {"Left", kLeft, 0x4B, true},
      {"Right", kRight, 0x4D, true},
      {"End", kEnd, 0x4F, true},
      {"Down", kDown, 0x50, true},
      {"Page Down", kPageDown, 0x51, true},
      {"Insert", kInsert, 0x52, true},
      {"Delete", kDelete, 0x53, true},
  };
  for (const TableCase& key : cases) {
    const auto mapped = host::PcKeyForUsage(key.usage);
    // An assertion that ends the test, because the next line dereferences the result; a wrong code
    // only fails its own row and the loop goes on.
    ASSERT_TRUE(mapped) << key.name;
    EXPECT_EQ(*mapped, (host::PcKey{key.scan_code, key.extended})) << key.name;
  }
}

// The recorder's key names and the window's keys must be the same keys.
TEST(KeyTable, AgreesWithTheRecordersKeyNames) {
  // Pairs of script name and usage, gathered first so that one loop can look each key up both
  // ways.
  std::vector<std::pair<std::string, int>> named;
  for (int i = 0; i < 26; ++i)
    named.emplace_back(std::string(1, static_cast<char>('a' + i)), kA + i);
  for (int i = 0; i < 9; ++i) named.emplace_back(std::to_string(i + 1), kDigit1 + i);
  named.emplace_back("0", kDigit0);
  // The usages go straight on from F10 at 0x43 to F11 at 0x44, but the scan codes jump from 0x44
  // to 0x57, so the last two names are the ones a simple count of scan codes would get wrong.
  for (int i = 0; i < 12; ++i)
    named.emplace_back("f" + std::to_string(i + 1), i < 10 ? kF1 + i : kF11 + i - 10);
  const std::pair<const char*, int> others[] = {
      {"space", kSpace},
      {"enter", kReturn},
      {"esc", kEscape},
      {"tab", kTab},
      {"backspace", kBackspace},
      {"up", kUp},
      {"down", kDown},
      {"left", kLeft},
      {"right", kRight},
      {"home", kHome},
      {"end", kEnd},
      {"pgup", kPageUp},
      {"pgdn", kPageDown},
      {"ins", kInsert},
      {"del", kDelete},
      {"minus", kMinus},
      {"equals", kEquals},
      {"comma", kComma},
      {"period", kPeriod},
      {"slash", kSlash},
      {"semicolon", kSemicolon},
      {"quote", kApostrophe},
      {"backquote", kGrave},
      {"backslash", kBackslash},
      {"lbracket", kLeftBracket},
      {"rbracket", kRightBracket},
  };
  for (const auto& [name, usage] : others) named.emplace_back(name, usage);
  for (const auto& [name, usage] : named) {
    // Compares the two lookups with each other and not with a literal code; the codes themselves
    // are pinned by the table test above.
    EXPECT_EQ(host::PcKeyForUsage(usage), host::KeyNamed(name)) << name;
  }
}

// A release is the press code with bit 7 set, so A goes from 0x1E to 0x9E, and an 0xE0 prefix is
// repeated before it. Pause is the exception: its press carries both make and break bytes and its
// release is empty. With Ctrl held it becomes 0xE0 0x46, Scroll Lock's code behind a prefix, and
// then has a release of its own.
TEST(KeyTable, PressesReleasesPauseAndBreak) {
  struct BytesCase {
    const char* what;
    int usage;
    bool pressed;
    // The state of Ctrl apart from this key; it changes the bytes of Pause, while A's release is
    // the same with or without it.
    bool ctrl_held;
    Bytes bytes;
  };
  const BytesCase cases[] = {
      {"A down", kA, true, false, {0x1E}},
      {"A up", kA, false, false, {0x9E}},
      {"A up with Ctrl", kA, false, true, {0x9E}},
      {"right Ctrl down", kRightCtrl, true, false, {0xE0, 0x1D}},
      {"right Ctrl up", kRightCtrl, false, true, {0xE0, 0x9D}},
      {"Delete up", kDelete, false, false, {0xE0, 0xD3}},
      {"Pause down", kPause, true, false, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
      {"Pause up", kPause, false, false, {}},
      {"Ctrl+Pause down", kPause, true, true, {0xE0, 0x46}},
      {"Ctrl+Pause up", kPause, false, true, {0xE0, 0xC6}},
      {"Ctrl+ScrollLock down", kScrollLock, true, true, {0x46}},
      // Keys the PC's keyboard does not have send nothing.
      {"left GUI", kLeftGui, true, false, {}},
      {"Print Screen", kPrintScreen, true, false, {}},
      {"no key", 0, true, false, {}},
      {"F13", kF13, true, false, {}},
  };
  for (const BytesCase& key : cases) {
    EXPECT_EQ(host::ScanCodesForUsage(key.usage, key.pressed, key.ctrl_held), key.bytes)
        << key.what;
  }
}

// --- Through the host session and the keyboard BIOS of the machine it builds ---

struct HostKeyEvent {
  int usage;
  bool pressed;
};

constexpr HostKeyEvent Down(int usage) {
  return {usage, true};
}
constexpr HostKeyEvent Up(int usage) {
  return {usage, false};
}

// Also the unit in which Type() works out when the typing is over, so the pace can change here
// without touching the wait.
constexpr pc::Picoseconds kTypingInterval = pc::Milliseconds(10);

// A host that sends one key event at each of its steps, a typist's pace apart.
class TypingSession : public host::HostSession {
 public:
  // Set before Run(), since Step() takes its events from here by index.
  std::vector<HostKeyEvent> events;

 protected:
  // Sends at most one event and asks to be called again an interval later. Once the list is used
  // up it keeps returning later times without sending anything, so the machine can run on while
  // the program reads the keys.
  pc::Picoseconds Step(pc::Picoseconds now_ps) override {
    if (next_ < events.size()) {
      Key(events[next_].usage, events[next_].pressed, false);
      ++next_;
    }
    return now_ps + kTypingInterval;
  }

 private:
  // Index of the next event to send. It is never reset, so a session types its list once; Type()
  // makes a new session for each list.
  std::size_t next_ = 0;
};

// What the program found once every key was in.
pc::Picoseconds typing_ends_ps = 0;
// Results live at namespace scope because the program is handed to Run() as a plain function
// without arguments. Type() sets the end time before the run, and the tests read these after it.
std::vector<std::uint16_t> key_words;  // as int 16h AH=10h hands them out
bool break_flag_set = false;

// Runs as the program inside the machine. It first idles until the typing time is over, so that
// the BIOS has handled every event, and then drains the keyboard buffer word by word.
void ReadKeysWhenTyped() {
  pc::Machine& machine = pc::CurrentMachine();
  while (machine.now_ps() < typing_ends_ps) machine.IdleUntilNextEvent();
  // The vector outlives a run, so words from an earlier Type() call have to go first.
  key_words.clear();
  for (;;) {
    pc::Registers registers;
    // AH=11h only looks: it sets the zero flag when no key waits. Asking first matters because
    // AH=10h, which takes the key out, would wait for one that never comes.
    registers.ax = 0x1100;
    pc::CallInterrupt(0x16, registers);
    if (registers.zero) break;
    registers.ax = 0x1000;
    pc::CallInterrupt(0x16, registers);
    key_words.push_back(registers.ax);
  }
  // Bit 7 of the BIOS data byte at 0040:0071 is set by the BIOS on Ctrl+Break.
  break_flag_set = (pc::PeekByte(0x0040, 0x0071) & 0x80) != 0;
}

// Types `events` into a new machine and reads what its BIOS made of them.
void Type(const std::vector<HostKeyEvent>& events) {
  TypingSession session;
  session.events = events;
  session.Start({}, {});
  // One interval for each event and two to spare: a tap has two events, so the program starts
  // reading at 40 ms. It must be set before Run(), as the program compares the clock with it.
  typing_ends_ps = static_cast<pc::Picoseconds>(events.size() + 2) * kTypingInterval;
  session.Run(&ReadKeysWhenTyped);
}

// A key word holds the scan code in its high byte and the character in its low byte: 0x1E61 is A's
// code 0x1E with 'a'.
struct WordCase {
  const char* name;
  std::vector<HostKeyEvent> events;
  std::uint16_t word;  // as int 16h AH=10h gives it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WordCase; failures then show the case's name.
void PrintTo(const WordCase& word_case, std::ostream* out) {
  *out << word_case.name;
}

class KeyWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(KeyWordTest, BiosMakesTheKeyWord) {
  Type(GetParam().events);
  // Compares the whole list, so a modifier or a release that left a word of its own would fail the
  // case too.
  EXPECT_EQ(key_words, std::vector<std::uint16_t>{GetParam().word});
  EXPECT_FALSE(break_flag_set);
}

std::vector<HostKeyEvent> Tap(int key) {
  return {Down(key), Up(key)};
}
// The modifier goes down first and comes up last, so it is held for both the press and the release
// of the key.
std::vector<HostKeyEvent> With(int modifier, int key) {
  return {Down(modifier), Down(key), Up(key), Up(modifier)};
}

// The low byte shows the modifiers at work on A: 0x61 plain, 0x41 with Shift, 0x01 with Ctrl, 0x00
// with Alt. It also tells grey keys from keypad keys: grey Up is 0x48E0, keypad 8 is 0x4800.
// Keypad Enter and slash carry 0xE0 in the high byte instead. Case names become test names, so
// they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyWordTest,
    ::testing::Values(
        WordCase{"Letter", Tap(kA), 0x1E61}, WordCase{"ShiftLetter", With(kLeftShift, kA), 0x1E41},
        WordCase{"RightShiftLetter", With(kRightShift, kZ), 0x2C5A},
        WordCase{"CtrlLetter", With(kLeftCtrl, kA), 0x1E01},
        WordCase{"RightCtrlLetter", With(kRightCtrl, kA), 0x1E01},
        WordCase{"AltLetter", With(kLeftAlt, kA), 0x1E00},
        WordCase{"RightAltLetter", With(kRightAlt, kA), 0x1E00},
        WordCase{"ShiftDigit", With(kLeftShift, kDigit2), 0x0340},
        WordCase{"Enter", Tap(kReturn), 0x1C0D}, WordCase{"Escape", Tap(kEscape), 0x011B},
        WordCase{"Backspace", Tap(kBackspace), 0x0E08}, WordCase{"Space", Tap(kSpace), 0x3920},
        WordCase{"F1", Tap(kF1), 0x3B00}, WordCase{"ShiftF1", With(kLeftShift, kF1), 0x5400},
        WordCase{"F10", Tap(kF10), 0x4400}, WordCase{"F11", Tap(kF11), 0x8500},
        WordCase{"F12", Tap(kF12), 0x8600}, WordCase{"Up", Tap(kUp), 0x48E0},
        WordCase{"Down", Tap(kDown), 0x50E0}, WordCase{"Left", Tap(kLeft), 0x4BE0},
        WordCase{"Right", Tap(kRight), 0x4DE0}, WordCase{"CtrlUp", With(kLeftCtrl, kUp), 0x8DE0},
        WordCase{"AltUp", With(kLeftAlt, kUp), 0x9800}, WordCase{"Insert", Tap(kInsert), 0x52E0},
        WordCase{"Delete", Tap(kDelete), 0x53E0}, WordCase{"Home", Tap(kHome), 0x47E0},
        WordCase{"End", Tap(kEnd), 0x4FE0}, WordCase{"PageUp", Tap(kPageUp), 0x49E0},
        WordCase{"PageDown", Tap(kPageDown), 0x51E0},
        WordCase{"KeypadEight", Tap(kKeypad8), 0x4800},
        WordCase{"ShiftKeypadEight", With(kLeftShift, kKeypad8), 0x4838},
        WordCase{"KeypadEnter", Tap(kKeypadEnter), 0xE00D},
        WordCase{"KeypadSlash", Tap(kKeypadDivide), 0xE02F},
        WordCase{"KeypadStar", Tap(kKeypadMultiply), 0x372A},
        WordCase{"KeypadMinus", Tap(kKeypadMinus), 0x4A2D},
        // Pause makes no key word: it holds the machine until the next key, which is gone with
        // the hold; its six bytes leave the key after that alone.
        WordCase{"PauseThenLetters",
                 {Down(kPause), Up(kPause), Down(kB), Up(kB), Down(kC), Up(kC)},
                 0x2E63},
        // A Ctrl let go before the key is no longer held: Pause is Pause again.
        WordCase{"CtrlReleasedThenPause",
                 {Down(kLeftCtrl), Up(kLeftCtrl), Down(kPause), Up(kPause), Down(kB), Up(kB),
                  Down(kC), Up(kC)},
                 0x2E63}),
    [](const ::testing::TestParamInfo<WordCase>& key) { return std::string(key.param.name); });

// Both key pairs reach the BIOS as code 0x46 with Ctrl down, Pause with an 0xE0 prefix and Scroll
// Lock without one, and both must end as Break.
TEST(KeyTableBios, CtrlPauseAndCtrlScrollLockAreCtrlBreak) {
  struct BreakCase {
    const char* what;
    std::vector<HostKeyEvent> events;
  };
  const BreakCase cases[] = {
      {"left Ctrl+Pause", With(kLeftCtrl, kPause)},
      {"right Ctrl+Pause", With(kRightCtrl, kPause)},
      {"left Ctrl+Scroll Lock", With(kLeftCtrl, kScrollLock)},
      {"right Ctrl+Scroll Lock", With(kRightCtrl, kScrollLock)},
  };
  for (const BreakCase& key : cases) {
    std::vector<HostKeyEvent> events = Tap(kA);  // typed ahead; Break empties the buffer
    // The tap of A comes before the Break keys, so its word 0x1E61 would be read first if the
    // buffer had not been emptied.
    events.insert(events.end(), key.events.begin(), key.events.end());
    Type(events);
    EXPECT_TRUE(break_flag_set) << key.what;
    // The BIOS leaves one empty key word in the buffer for Break.
    EXPECT_EQ(key_words, std::vector<std::uint16_t>{0x0000}) << key.what;
  }
}

}  // namespace
