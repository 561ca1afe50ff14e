// SPDX-License-Identifier: GPL-2.0-or-later
// The song source's block structure: "instrument", "order" and "pattern" lines open blocks,
// the lines below them fill the block in, and a block is checked for completeness when it ends.
#include "tools/song_compiler/song_parser.h"

#include <algorithm>
#include <cctype>

#include "tools/song_compiler/instrument_fields.h"
#include "tools/song_compiler/pattern_cell.h"
#include "tools/song_compiler/text_tokens.h"

namespace song_compiler {
namespace {

// Builds a Song in one pass over the text, followed by a finishing step. ParseSong hands over each
// line with its number, and the line's first word either opens a block or, failing that, the open
// block decides how the line is read. The instrument or pattern being filled is the last one in
// its vector, so a block's lines act on back(). Errors are recorded and parsing goes on, so one
// run can report many. Instrument names used in pattern cells are queued and turned into numbers
// at the end, which lets patterns come before the instruments they use.
bool IsName(std::string_view word) {
  if (word.empty() || !std::islower(static_cast<unsigned char>(word.front()))) return false;
  return std::all_of(word.begin(), word.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) ||
           std::isdigit(static_cast<unsigned char>(c)) || c == '_';
  });
}

// Good for one song only: Finish moves song_ out, so no method may be called after it.
class SongParser {
 public:
  explicit SongParser(Diagnostics& diagnostics) : diagnostics_(diagnostics) {}

  void ParseLine(int line, std::string_view text);
  Song Finish();

 private:
  enum class Block { kNone, kInstrument, kPattern };

  struct InstrumentChange {
    // An index rather than a pointer, because the pattern vector may reallocate as patterns are
    // added. It holds only until Finish sorts the patterns.
    std::size_t pattern_index = 0;
    int row = 0;
    int channel = 0;
    std::string name;
    int line = 0;
  };

  void CloseBlock();
  void StartInstrument(int line, const std::vector<std::string_view>& words);
  void ParseInstrumentLine(int line, const std::vector<std::string_view>& words);
  void ParseOrder(int line, const std::vector<std::string_view>& words);
  void StartPattern(int line, const std::vector<std::string_view>& words);
  void ParsePatternRow(int line, std::string_view text);
  void ResolveInstrumentChanges();

  Diagnostics& diagnostics_;
  Song song_;
  Block block_ = Block::kNone;
  // Records which fields the open instrument has been given; reset for each instrument so that an
  // earlier one's fields do not count for the next.
  InstrumentFields fields_;
  // Also the index at which the next row is stored and the row number expected there.
  int rows_read_ = 0;
  bool row_order_reported_ = false;
  std::vector<InstrumentChange> instrument_changes_;
};

void SongParser::ParseLine(int line, std::string_view text) {
  const std::string_view content = StripComment(text);
  // Leaves words with at least one entry below, so words[0] is valid.
  if (content.empty()) return;
  const auto words = SplitWords(content);
  if (words[0] == "instrument") {
    CloseBlock();
    StartInstrument(line, words);
  } else if (words[0] == "order") {
    // An order list is a single line and opens no block, so a row or field line right after it is
    // an error.
    CloseBlock();
    ParseOrder(line, words);
  } else if (words[0] == "pattern") {
    CloseBlock();
    StartPattern(line, words);
  } else if (block_ == Block::kInstrument) {
    ParseInstrumentLine(line, words);
  } else if (block_ == Block::kPattern) {
    // Rows get the whole line rather than the words, since cells are split at '|' and not at
    // blanks.
    ParsePatternRow(line, content);
  } else {
    diagnostics_.Error(
        line, "expected 'instrument', 'order' or 'pattern', not '" + std::string(words[0]) + "'");
  }
}

void SongParser::CloseBlock() {
  if (block_ == Block::kInstrument) {
    const Instrument& instrument = song_.instruments.back();
    const auto missing = fields_.Missing();
    if (!missing.empty()) {
      std::string list;
      for (const auto& name : missing) list += (list.empty() ? "" : ", ") + name;
      diagnostics_.Error(instrument.line,
                         "instrument '" + instrument.name + "' does not give " + list);
    }
  } else if (block_ == Block::kPattern && rows_read_ != RowCount) {
    const Pattern& pattern = song_.patterns.back();
    diagnostics_.Error(pattern.line, "pattern " + std::to_string(pattern.number) + " has " +
                                         std::to_string(rows_read_) + " rows, not " +
                                         std::to_string(RowCount));
  }
  block_ = Block::kNone;
}

void SongParser::StartInstrument(int line, const std::vector<std::string_view>& words) {
  // The block opens even if the header turns out to be bad, so the lines below are still checked
  // as fields instead of each being reported as out of place.
  block_ = Block::kInstrument;
  fields_ = {};
  Instrument& instrument = song_.instruments.emplace_back();
  instrument.line = line;
  if (words.size() != 3) {
    diagnostics_.Error(line, "expected 'instrument NUMBER NAME'");
    return;
  }
  const auto number = ParseDecimal(words[1]);
  if (!number || *number < 0 || *number >= InstrumentSlotCount) {
    diagnostics_.Error(line,
                       "instrument number must be 0 to 127, not '" + std::string(words[1]) + "'");
  } else {
    instrument.number = *number;
  }
  if (!IsName(words[2])) {
    diagnostics_.Error(line, "instrument name '" + std::string(words[2]) +
                                 "' must be lower case letters, digits and '_'");
  }
  instrument.name = std::string(words[2]);
  // Stops before the last entry, which is the instrument just added and would otherwise match
  // itself.
  for (std::size_t index = 0; index + 1 < song_.instruments.size(); ++index) {
    const Instrument& other = song_.instruments[index];
    // A bad number does not end the checks, because the name is still compared; number may
    // therefore be empty here.
    if (number && other.number == *number) {
      diagnostics_.Error(line, "instrument " + std::to_string(*number) +
                                   " is already defined on line " + std::to_string(other.line));
    }
    if (other.name == instrument.name) {
      diagnostics_.Error(line, "instrument name '" + instrument.name +
                                   "' is already used on line " + std::to_string(other.line));
    }
  }
}

void SongParser::ParseInstrumentLine(int line, const std::vector<std::string_view>& words) {
  const auto part = ParseInstrumentPart(words[0]);
  if (!part) {
    diagnostics_.Error(line, "expected 'voice', 'modulator' or 'carrier' fields, not '" +
                                 std::string(words[0]) + "'");
    return;
  }
  if (words.size() == 1)
    diagnostics_.Error(line, "no fields after '" + std::string(words[0]) + "'");
  for (std::size_t index = 1; index < words.size(); ++index) {
    const std::string error = fields_.Apply(song_.instruments.back(), *part, words[index]);
    if (!error.empty()) diagnostics_.Error(line, error);
  }
}

void SongParser::ParseOrder(int line, const std::vector<std::string_view>& words) {
  // Zero means that no order list has been seen, which works because lines are counted from 1.
  if (song_.order_line != 0) {
    diagnostics_.Error(
        line, "the order list is already given on line " + std::to_string(song_.order_line));
    return;
  }
  song_.order_line = line;
  for (std::size_t index = 1; index < words.size(); ++index) {
    const std::string_view word = words[index];
    if (word == "loop") {
      song_.order.push_back(OrderLoop);
      continue;
    }
    // Jumps share one byte with pattern numbers, set apart by an offset: "12" is stored as 12,
    // "jump:12" as OrderJump + 12.
    const bool jump = word.starts_with("jump:");
    const auto number = ParseDecimal(jump ? word.substr(5) : word);
    if (!number || *number < 0 || *number >= MaxPatternCount) {
      diagnostics_.Error(line, "order entry '" + std::string(word) +
                                   "' must be a pattern number 0 to 49, 'loop' or 'jump:N' "
                                   "with a position N of 0 to 49");
      continue;
    }
    song_.order.push_back(static_cast<std::uint8_t>(*number + (jump ? OrderJump : 0)));
  }
  if (song_.order.empty()) diagnostics_.Error(line, "the order list is empty");
  if (song_.order.size() > PlayableOrderCount) {
    diagnostics_.Error(line, "the order list has " + std::to_string(song_.order.size()) +
                                 " entries; the player reaches only the first 50");
  }
}

void SongParser::StartPattern(int line, const std::vector<std::string_view>& words) {
  block_ = Block::kPattern;
  rows_read_ = 0;
  row_order_reported_ = false;
  Pattern& pattern = song_.patterns.emplace_back();
  pattern.line = line;
  const auto number = words.size() >= 2 ? ParseDecimal(words[1]) : std::nullopt;
  if (!number || *number < 0 || *number >= MaxPatternCount) {
    diagnostics_.Error(line, "expected 'pattern NUMBER' with a number of 0 to 49");
    // Matches no valid number, so a later pattern is not reported as a duplicate of this one.
    pattern.number = -1;
    return;
  }
  pattern.number = *number;
  for (std::size_t index = 0; index + 1 < song_.patterns.size(); ++index) {
    if (song_.patterns[index].number == *number) {
      diagnostics_.Error(line, "pattern " + std::to_string(*number) +
                                   " is already defined on line " +
                                   std::to_string(song_.patterns[index].line));
    }
  }
}

void SongParser::ParsePatternRow(int line, std::string_view text) {
  const auto pieces = SplitAt(text, '|');
  const auto row = ParseDecimal(pieces[0]);
  if (!row) {
    diagnostics_.Error(line, "expected a row: 'NN | cell | ... ' with 9 cells");
    return;
  }
  // Must come before the row is stored, as it keeps row_index within the pattern's arrays. Surplus
  // rows are not counted, so CloseBlock does not complain about them again.
  if (rows_read_ == RowCount) {
    diagnostics_.Error(line, "a pattern has only 64 rows, 00 to 63");
    return;
  }
  // One misplaced row shifts all that follow; saying so once is enough.
  if (*row != rows_read_ && !row_order_reported_) {
    diagnostics_.Error(line, "row " + std::string(pieces[0]) + " out of place: expected row " +
                                 std::to_string(rows_read_));
    row_order_reported_ = true;
  }
  Pattern& pattern = song_.patterns.back();
  // Counted before the cells are checked, so a row with bad cells does not also make the following
  // rows look misplaced or the pattern too short.
  const int row_index = rows_read_++;
  pattern.row_lines[row_index] = line;
  // The row number is a piece of its own, hence the one extra. A '|' at the end of the line adds
  // an empty piece, which counts as a cell.
  if (pieces.size() != ChannelCount + 1) {
    diagnostics_.Error(line, "row has " + std::to_string(pieces.size() - 1) + " cells, not " +
                                 std::to_string(ChannelCount));
    return;
  }
  for (int channel = 0; channel < ChannelCount; ++channel) {
    PatternCell cell;
    const std::string error = ParsePatternCell(pieces[channel + 1], cell);
    if (!error.empty()) {
      diagnostics_.Error(line, "channel " + std::to_string(channel) + ": " + error);
      // Only this cell is skipped; the other channels of the row are still read.
      continue;
    }
    pattern.rows[row_index][channel] = cell.cell;
    if (!cell.instrument_name.empty()) {
      // The name cannot be looked up yet, as its instrument may be defined further down.
      instrument_changes_.push_back(
          {song_.patterns.size() - 1, row_index, channel, cell.instrument_name, line});
    }
  }
}

// Writes the number of each named instrument into the effect byte of the cell that asked for it.
// If a name was defined twice, the first definition is used; StartInstrument has already reported
// the second.
void SongParser::ResolveInstrumentChanges() {
  for (const InstrumentChange& change : instrument_changes_) {
    const auto found =
        std::find_if(song_.instruments.begin(), song_.instruments.end(),
                     [&](const Instrument& instrument) { return instrument.name == change.name; });
    if (found == song_.instruments.end()) {
      diagnostics_.Error(change.line, "channel " + std::to_string(change.channel) +
                                          ": no instrument is named '" + change.name + "'");
      continue;
    }
    song_.patterns[change.pattern_index].rows[change.row][change.channel].effect =
        static_cast<std::uint8_t>(found->number);
  }
}

Song SongParser::Finish() {
  // The last block has no header after it to close it, so its completeness is checked here.
  CloseBlock();
  // Must run before the sort, since the queued indices follow source order. With pattern 3 written
  // before pattern 1, index 0 means pattern 3 now but pattern 1 afterwards.
  ResolveInstrumentChanges();
  std::sort(song_.patterns.begin(), song_.patterns.end(),
            [](const Pattern& a, const Pattern& b) { return a.number < b.number; });
  return std::move(song_);
}

}  // namespace

Song ParseSong(std::string_view text, Diagnostics& diagnostics) {
  SongParser parser(diagnostics);
  int line = 0;
  while (!text.empty()) {
    ++line;
    const auto end = text.find('\n');
    parser.ParseLine(line, text.substr(0, end));
    // Skips the newline too. A last line without one is still parsed, and taking the rest of the
    // text then ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return parser.Finish();
}

}  // namespace song_compiler
