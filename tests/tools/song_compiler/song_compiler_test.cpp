// SPDX-License-Identifier: GPL-2.0-or-later
// The song compiler: how a source lays out as module bytes, which mistakes it refuses (each at
// its line), and that the command fails without touching its outputs when the source is bad.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/song_compiler/diagnostics.h"
#include "tools/song_compiler/module_layout.h"
#include "tools/song_compiler/pattern_cell.h"
#include "tools/song_compiler/song_checks.h"
#include "tools/song_compiler/song_parser.h"

namespace {

using song_compiler::Diagnostics;

// Most tests here start from one valid song text, compile it in memory, and compare the module
// bytes or the errors. The refusal cases each swap one piece of that text for a faulty one and
// look for an error at the right line. The last test runs the real command through the shell and
// compares the files it leaves. The shared text is therefore also a search target, and rewording
// it can break cases far below.
constexpr const char* EmptyCells =
    " | --- .. | --- .. | --- .. | --- .. | --- .. | --- .. | --- .. | --- .. | --- ..";

// A small song that compiles: two instruments, one pattern, a loop.
std::string ValidSource() {
  // The refusal cases replace the first match of a fragment in this text, so fragments such as
  // "decay=6" or "--- 1F" must keep appearing first where the case means them. Row 00 holds one
  // example of each cell form.
  std::ostringstream text;
  text << "; a test song\n"
          "instrument 0 bass\n"
          "  voice     connection=fm feedback=4 fine_tune=3\n"
          "  modulator multiplier=1 attack=15 decay=6 sustain=8 release=7 total_level=22\n"
          "  modulator waveform=1 key_scale_level=1.5 envelope=decaying tremolo=on vibrato=off\n"
          "  modulator key_scale_rate=on\n"
          "  carrier   multiplier=2 attack=14 decay=4 sustain=1 release=8 total_level=0\n"
          "  carrier   waveform=2 key_scale_level=3 envelope=sustained tremolo=off vibrato=on\n"
          "  carrier   key_scale_rate=off\n"
          "instrument 9 lead\n"
          "  voice     connection=additive feedback=0 fine_tune=0\n"
          "  modulator multiplier=1 attack=15 decay=1 sustain=1 release=1 total_level=0\n"
          "  modulator waveform=0 key_scale_level=0 envelope=sustained tremolo=off vibrato=off\n"
          "  modulator key_scale_rate=off\n"
          "  carrier   multiplier=1 attack=15 decay=1 sustain=1 release=1 total_level=5\n"
          "  carrier   waveform=0 key_scale_level=6 envelope=sustained tremolo=off vibrato=off\n"
          "  carrier   key_scale_rate=off\n"
          "order 0 loop\n"
          "pattern 0  ; the only one\n"
          "00 | C-4 F1 | @lead | off .. | C#0 .. | C-8 A3 | --- .. | --- 1F | --- .. | --- ..\n";
  // Starts at 1 because row 00 is written above. Row numbers are two digits wide, so 5 becomes
  // "05".
  for (int row = 1; row < 64; ++row) {
    text << (row < 10 ? "0" : "") << row << EmptyCells << "\n";
  }
  return text.str();
}

// A pattern of 64 empty rows.
std::string EmptyPattern(int number) {
  std::string text = "pattern " + std::to_string(number) + "\n";
  for (int row = 0; row < 64; ++row) {
    text += (row < 10 ? "0" : "") + std::to_string(row) + EmptyCells + "\n";
  }
  return text;
}

// At most one of the two is filled: the module on success, the errors otherwise.
struct Compiled {
  std::vector<std::uint8_t> module;
  std::vector<song_compiler::Diagnostic> errors;
};

// Runs the stages in order and stops at the first that reports errors. CheckSong therefore sees
// only songs that parsed, and a result holds errors from the parser or from the checks, never from
// both.
Compiled Compile(const std::string& source) {
  Diagnostics diagnostics("test.txt");
  const song_compiler::Song song = song_compiler::ParseSong(source, diagnostics);
  if (!diagnostics.HasErrors()) song_compiler::CheckSong(song, diagnostics);
  if (diagnostics.HasErrors()) return {{}, diagnostics.Errors()};
  return {song_compiler::BuildModule(song), {}};
}

// What the player's loader does to the level bytes before it writes them to the chip.
std::uint8_t AfterLoaderFixUp(std::uint8_t level_byte) {
  // Bit 6 is shifted up and flips bit 7, while the low bits stay. So 0xC0 becomes 0x40, 0x45
  // becomes 0xC5, and 0x96 stays 0x96 because its bit 6 is clear.
  return static_cast<std::uint8_t>(level_byte ^ ((level_byte & 0x40) << 1));
}

TEST(SongCompiler, LaysOutInstrumentsOrderAndCells) {
  const Compiled compiled = Compile(ValidSource());
  ASSERT_TRUE(compiled.errors.empty()) << compiled.errors.front().message;
  const std::vector<std::uint8_t>& module = compiled.module;
  // 1587 is 128 instruments of 12 bytes (0x600) plus 51 order entries. 1152 is one pattern: 64
  // rows of 9 cells of 2 bytes.
  ASSERT_EQ(module.size(), 1587u + 1152u);

  // In each pair the carrier byte comes before the modulator byte. 0x62 is the carrier's vibrato
  // (0x40), sustained envelope (0x20) and multiplier 2; 0xE4 is its attack 14 and decay 4. Near
  // the end, 0x08 is feedback 4 shifted left by one with the fm bit clear, and 0x30 is fine tune 3
  // in the high nibble.
  const std::array<std::uint8_t, 12> bass = {0x62, 0x91, 0xC0, 0x96, 0xE4, 0xF6,
                                             0x18, 0x87, 0x08, 0x02, 0x01, 0x30};
  EXPECT_TRUE(std::equal(bass.begin(), bass.end(), module.begin()));
  // Key scale levels as the chip must see them: 3 dB is 01b, 1.5 dB is 10b, 6 dB is 11b.
  EXPECT_EQ(AfterLoaderFixUp(module[2]), 0x40);
  EXPECT_EQ(AfterLoaderFixUp(module[3]), 0x80 | 22);
  EXPECT_EQ(AfterLoaderFixUp(module[9 * 12 + 2]), 0xC0 | 5);
  EXPECT_EQ(module[9 * 12 + 8], 0x01) << "additive connection";
  // Instruments 1 to 8 are not in the source, and their slots must be zero.
  for (std::size_t offset = 12; offset < 9 * 12; ++offset) EXPECT_EQ(module[offset], 0);

  // Position 0 plays pattern 0. The loop entry at position 1 and the unused positions after it all
  // hold 0xFF.
  EXPECT_EQ(module[0x600], 0);
  for (std::size_t position = 1; position < 51; ++position)
    EXPECT_EQ(module[0x600 + position], 0xFF);

  // Each cell is a note byte and an effect byte. C-4 F1 gives 48 and 0xF1, @lead gives 0x80 and
  // instrument number 9, off gives 0x7F, and an empty cell gives two zeros. The pattern data
  // starts at 0x633, right after the order list.
  const std::vector<std::uint8_t> first_row = {48,   0xF1, 0x80, 9, 0x7F, 0, 1, 0, 96,
                                               0xA3, 0,    0,    0, 0x1F, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(first_row.begin(), first_row.end(), module.begin() + 0x633));
}

// The byte is octave times 12 plus the semitone: A-4 is 4 * 12 + 9 = 57. C-0 would come out as 0,
// the byte of an empty cell, so the lowest note is C#0; the highest is C-8 at 96. Sharps that are
// really another natural, such as E#, are refused, as are flats and lower case.
TEST(SongCompiler, NoteNamesAreTheirSoundingPitch) {
  struct Case {
    const char* name;
    int note_byte;  // 0: refused
  };
  const std::vector<Case> cases = {
      {"C#0", 1}, {"C-1", 12}, {"A-4", 57}, {"F#2", 30}, {"C-8", 96},
      {"C-0", 0}, {"C#8", 0},  {"E#4", 0},  {"B#2", 0},  {"H-4", 0},
      {"c-4", 0}, {"C4", 0},   {"C-", 0},   {"C-x", 0},  {"Db4", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(song_compiler::NoteByteFromName(c.name), c.note_byte) << c.name;
}

// The members are plain pointers, so text built at run time must live in a string that outlasts
// the tests, as the constants before the case list do.
struct BadSource {
  const char* what;
  const char* find;     // replaced in the valid source ...
  const char* replace;  // ... by this
  const char* line_of;  // the error belongs to the first line holding this; "" for the file
  const char* message;  // a part of the error message
};

// Lines count from 1. An empty part gives 0, the line of an error about the whole file, and a part
// that is not found gives -1, which no error should carry.
int LineOf(const std::string& text, const std::string& part) {
  if (part.empty()) return 0;
  const auto at = text.find(part);
  if (at == std::string::npos) return -1;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// GoogleTest finds this by overload lookup and prints the case's description instead of the bytes
// of the struct.
void PrintTo(const BadSource& bad, std::ostream* out) {
  *out << bad.what;
}

class SongCompilerRefuses : public ::testing::TestWithParam<BadSource> {};

TEST_P(SongCompilerRefuses, WithTheLineAndReason) {
  const BadSource& bad = GetParam();
  std::string source = ValidSource();
  // A fragment that no longer occurs in the valid source must stop the test here, or the unchanged
  // source would be compiled.
  const auto at = source.find(bad.find);
  ASSERT_NE(at, std::string::npos) << bad.find;
  source.replace(at, std::string(bad.find).size(), bad.replace);
  // The line is looked up after the replacement, because the marked text is often part of the
  // replacement and an inserted pattern moves later lines down.
  const int line = LineOf(source, bad.line_of);
  ASSERT_GE(line, 0) << bad.line_of;

  const Compiled compiled = Compile(source);
  EXPECT_TRUE(compiled.module.empty());
  // One matching error is enough. Others may accompany it, since a single mistake can break more
  // than one rule; all of them are collected for the failure message.
  bool found = false;
  std::string reported;
  for (const auto& error : compiled.errors) {
    reported += std::to_string(error.line) + ": " + error.message + "\n";
    if (error.line == line && error.message.find(bad.message) != std::string::npos) found = true;
  }
  EXPECT_TRUE(found) << "expected at line " << line << ": " << bad.message << "\ngot:\n"
                     << reported;
}

// Includes the newline, so replacing it with nothing removes the whole row.
const std::string Row5Line = std::string("05") + EmptyCells + "\n";
// Replaces "63 |" with a full row 63 and the start of row 64. The cells left over from the old row
// 63 then complete row 64.
const std::string RowAfterLast = std::string("63") + EmptyCells + "\n64 |";
// Adds a second pattern but leaves the order list playing only pattern 0.
const std::string UnplayedPattern = "order 0 loop\n" + EmptyPattern(1);
// The jump stands at position 1 and targets position 1. The second pattern is needed so that 1 is
// below the pattern count; with one pattern the jump would break that rule instead of this one.
const std::string JumpOntoItself = "order 0 jump:1\n" + EmptyPattern(1);

// The order list in the valid source has pattern 0 at position 0 and the loop at position 1. An
// effect Dn goes to position n + 1, so D0 lands on the loop and D3 on position 4, past the end.
// Where the expected line text is just "order", it finds the order line, the first to hold that
// word.
INSTANTIATE_TEST_SUITE_P(
    BadSources, SongCompilerRefuses,
    ::testing::Values(
        BadSource{"field value out of range", "decay=6", "decay=16", "decay=16",
                  "modulator.decay must be 0 to 15, not '16'"},
        BadSource{"misspelt field", "attack=14", "atack=14", "atack=14",
                  "unknown carrier field 'atack'"},
        BadSource{"missing field", " waveform=2", "", "instrument 0 bass",
                  "instrument 'bass' does not give carrier.waveform"},
        BadSource{"field given twice", "fine_tune=3", "fine_tune=3 feedback=1", "fine_tune=3",
                  "voice.feedback is given twice"},
        BadSource{"connection word", "connection=fm", "connection=serial", "connection=serial",
                  "voice.connection must be one of fm, additive"},
        BadSource{"key scale level", "key_scale_level=3", "key_scale_level=2", "key_scale_level=2",
                  "must be one of 0, 1.5, 3, 6"},
        BadSource{"operator part", "  carrier   key_scale_rate=off",
                  "  operator  key_scale_rate=off", "operator",
                  "expected 'voice', 'modulator' or 'carrier'"},
        BadSource{"instrument number twice", "instrument 9 lead", "instrument 0 lead",
                  "instrument 0 lead", "instrument 0 is already defined on line 2"},
        BadSource{"instrument name twice", "instrument 9 lead", "instrument 9 bass",
                  "instrument 9 bass", "instrument name 'bass' is already used on line 2"},
        BadSource{"instrument number", "instrument 9 lead", "instrument 128 lead", "instrument 128",
                  "instrument number must be 0 to 127"},
        BadSource{"note out of range", "C-8 A3", "C-9 A3", "C-9", "'C-9' is not a note"},
        BadSource{"ignored effect", "C-4 F1", "C-4 02", "C-4 02", "effect 02 does nothing"},
        BadSource{"effect that is no effect", "--- 1F", "--- 3A", "--- 3A",
                  "effect 3A does nothing"},
        BadSource{"effect token", "C-4 F1", "C-4 F", "C-4 F", "'F' is not an effect"},
        BadSource{"cell count", "| --- .. | --- ..\n01", "| --- ..\n01", "00 |",
                  "row has 8 cells, not 9"},
        BadSource{"cell shape", "off ..", "off", "00 |", "channel 2: expected 'NOTE EFFECT'"},
        BadSource{"unknown instrument", "@lead", "@nobody", "@nobody",
                  "channel 1: no instrument is named 'nobody'"},
        BadSource{"row out of order", "05 |", "06 |", "06 |",
                  "row 06 out of place: expected row 5"},
        BadSource{"row missing", Row5Line.c_str(), "", "pattern 0", "has 63 rows, not 64"},
        BadSource{"row too many", "63 |", RowAfterLast.c_str(), "64 |",
                  "a pattern has only 64 rows"},
        BadSource{"order starts on the loop", "order 0 loop", "order loop 0", "order",
                  "must begin with a pattern"},
        BadSource{"order names a missing pattern", "order 0 loop", "order 0 1 loop", "order",
                  "order position 1: pattern 1 is not defined"},
        BadSource{"jump past the pattern count", "order 0 loop", "order 0 0 jump:1", "order",
                  "jump:1 must target a position below the pattern count"},
        BadSource{"jump onto a jump", "order 0 loop\n", JumpOntoItself.c_str(), "order",
                  "jump:1 lands badly: position 1 is itself a loop or a jump"},
        BadSource{"order entry", "order 0 loop", "order 0 50", "order",
                  "order entry '50' must be a pattern number 0 to 49"},
        BadSource{"no order list", "order 0 loop\n", "", "", "the song has no order list"},
        BadSource{"pattern not played", "order 0 loop\n", UnplayedPattern.c_str(), "pattern 1",
                  "pattern 1 is not in the order list"},
        BadSource{"pattern numbering gap", "pattern 0  ;", "pattern 1  ;", "pattern 1",
                  "numbered from 0 without gaps"},
        BadSource{"position jump past the list", "--- 1F", "--- D3", "--- D3",
                  "effect D3 lands badly: position 4 is past the end of the order list"},
        BadSource{"position jump onto the loop", "--- 1F", "--- D0", "--- D0",
                  "effect D0 lands badly: position 1 is itself a loop or a jump"},
        BadSource{"text outside a block", "; a test song", "tempo 140", "tempo",
                  "expected 'instrument', 'order' or 'pattern'"}),
    [](const ::testing::TestParamInfo<BadSource>& case_info) {
      // GoogleTest takes only letters, digits and underscores here, so "field twice" would become
      // "field_twice". Names must be unique within the suite, so two descriptions may not differ
      // in punctuation alone.
      std::string name = case_info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// The command line: a bad source gives "file:line: error:" and a failing exit status, and the
// outputs of an earlier good run stay as they were.
TEST(SongCompilerCommand, FailsOnABadSourceAndKeepsTheOutputs) {
  // The process number keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("song_compiler_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto run = [&](const std::string& source) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // compiler starts.
    std::ofstream(folder / "song.txt") << source;
    // SONG_COMPILER is a macro that must expand to a string with the tool's path. Error output
    // goes to a file so that the test can read it back.
    const std::string command =
        std::string(SONG_COMPILER) + " " + (folder / "song.txt").string() + " --module " +
        (folder / "song.hsc").string() + " --header " + (folder / "song.h").string() +
        " --source " + (folder / "song.cpp").string() +
        " --header-include song.h --symbol Song 2> " + (folder / "errors.txt").string();
    return std::system(command.c_str());
  };
  // Binary mode keeps the bytes exact for the module. A file that cannot be opened reads as an
  // empty string.
  const auto read = [&](const char* name) {
    std::ifstream file(folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };

  // The good run must come first: its outputs are what the failing run has to leave alone.
  ASSERT_EQ(run(ValidSource()), 0) << read("errors.txt");
  const std::string module = read("song.hsc");
  EXPECT_EQ(module.size(), 2739u);
  EXPECT_NE(read("song.h").find("extern const std::array<std::uint8_t, 2739> Song;"),
            std::string::npos);
  EXPECT_NE(read("song.cpp").find("#include \"song.h\""), std::string::npos);

  std::string bad = ValidSource();
  // Both names have three characters, so only the note changes and the row keeps its shape.
  bad.replace(bad.find("C-8"), 3, "X-8");
  EXPECT_NE(run(bad), 0);
  // Only the end of the path is given, since the command receives the full one. Channels count
  // from 0, so the fifth cell is channel 4.
  const std::string expected =
      "song.txt:" + std::to_string(LineOf(bad, "X-8")) + ": error: channel 4: 'X-8' is not";
  EXPECT_NE(read("errors.txt").find(expected), std::string::npos) << read("errors.txt");
  // Compares the content with the copy read before the bad run, so an emptied or rewritten module
  // would show.
  EXPECT_EQ(read("song.hsc"), module);
  std::filesystem::remove_all(folder);
}

}  // namespace
