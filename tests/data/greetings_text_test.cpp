// SPDX-License-Identifier: GPL-2.0-or-later
// Holds the greetings rows to the screen's layout: the logo's row shapes and block characters, the
// empty rows, and the greeting lines' centring, separators and name counts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "data/greetings_text.h"

namespace {

// Code page 437 block characters as single bytes. All five are above 7Fh, so they are negative
// where char is signed; comparing them with other chars still works, but they must go through
// unsigned char before being printed as numbers.
constexpr char kFullBlock = '\xDB';
constexpr char kLowerHalf = '\xDC';
constexpr char kLeftHalf = '\xDD';
constexpr char kRightHalf = '\xDE';
constexpr char kUpperHalf = '\xDF';

// Rows are numbered from 1 as on the screen, so Row(1) is element 0.
std::string_view Row(int row) {
  return GreetingsText.at(static_cast<std::size_t>(row - 1));
}

// An empty or all-space text counts as leading spaces throughout, so removing that many characters
// leaves an empty view and never runs past the end.
std::size_t LeadingSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? text.size() : first;
}

struct LogoRow {
  int row;
  std::size_t length;
  std::size_t leading_spaces;
  std::string allowed;  // the block characters the row may hold besides spaces
};

// Must stay above kLogoRows, which copies it: globals in one source file are initialised in order
// of definition.
const std::string kAllBlocks = {kFullBlock, kLowerHalf, kLeftHalf, kRightHalf, kUpperHalf};

const LogoRow kLogoRows[] = {
    {1, 10, 1, {kLowerHalf}},
    {2, 11, 2, {kUpperHalf, kFullBlock, kLeftHalf}},
    {3, 79, 4, {kFullBlock, kLowerHalf, kUpperHalf}},
    {4, 77, 4, {kFullBlock, kLowerHalf, kRightHalf, kUpperHalf}},
    {5, 77, 5, kAllBlocks},
    {6, 77, 5, {kFullBlock, kLowerHalf, kLeftHalf, kUpperHalf}},
    {7, 77, 5, kAllBlocks},
    {8, 77, 5, {kFullBlock, kLowerHalf, kLeftHalf, kUpperHalf}},
    {9, 77, 5, kAllBlocks},
    {10, 77, 5, kAllBlocks},
    {11, 77, 4, kAllBlocks},
    {12, 79, 1, {kFullBlock, kLowerHalf, kRightHalf, kUpperHalf}},
};

// `allowed` only limits what may appear. A listed block character that is absent from the row does
// not fail, nor does the order of the characters matter.
TEST(GreetingsLogo, RowsHaveTheirLengthLeadingSpacesAndBlockCharacters) {
  for (const LogoRow& expected : kLogoRows) {
    SCOPED_TRACE("logo row " + std::to_string(expected.row));
    const std::string_view text = Row(expected.row);
    EXPECT_EQ(text.size(), expected.length);
    EXPECT_EQ(LeadingSpaces(text), expected.leading_spaces);
    for (std::size_t column = 1; column <= text.size(); ++column) {
      // Columns count from 1 so that the failure message gives the screen column.
      const char c = text[column - 1];
      EXPECT_TRUE(c == ' ' || expected.allowed.find(c) != std::string::npos)
          << "character " << static_cast<int>(static_cast<unsigned char>(c)) << " in column "
          << column;
    }
  }
}

// Pins the exact text of the two short rows: 1 space + 9 blocks makes the 10 characters of row 1,
// and 2 + 1 + 7 + 1 the 11 of row 2.
TEST(GreetingsLogo, TopRowsAreTheBarAboveTheFirstLetter) {
  EXPECT_EQ(Row(1), " " + std::string(9, kLowerHalf));
  EXPECT_EQ(Row(2), "  " + std::string(1, kUpperHalf) + std::string(7, kFullBlock) + kLeftHalf);
}

TEST(GreetingsText, NoRowEndsInASpaceAndTheGapRowsAreEmpty) {
  // Empty rows pass this check, since ends_with is false for them.
  for (int row = 1; row <= 23; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_FALSE(Row(row).ends_with(' '));
  }
  for (const int row : {13, 15, 19, 22}) EXPECT_TRUE(Row(row).empty()) << "row " << row;
}

// A greeting line's names and the separators between them, each separator being the hyphen with
// the spaces round it.
struct SplitLine {
  std::vector<std::string> names;
  std::vector<std::string> separators;
};

// Cuts at every hyphen, so a hyphen inside a name would split it as well. "A  -  B" gives the
// names "A" and "B" and the separator "  -  "; text without a hyphen gives one name and no
// separator. There is always one name more than there are separators.
SplitLine Split(std::string_view content) {
  SplitLine line;
  std::size_t name_start = 0;
  for (std::size_t hyphen = content.find('-'); hyphen != std::string_view::npos;
       hyphen = content.find('-', hyphen + 1)) {
    // Widens the separator to the left, but not past `name_start`, so it cannot take in the
    // previous separator. Two hyphens in a row therefore yield an empty name, which the test
    // rejects.
    std::size_t start = hyphen;
    while (start > name_start && content[start - 1] == ' ') --start;
    std::size_t end = hyphen + 1;
    while (end < content.size() && content[end] == ' ') ++end;
    line.names.emplace_back(content.substr(name_start, start - name_start));
    line.separators.emplace_back(content.substr(start, end - start));
    name_start = end;
    // The loop searches from hyphen + 1, so this resumes at `end`, the first character of the next
    // name.
    hyphen = end - 1;
  }
  line.names.emplace_back(content.substr(name_start));
  return line;
}

// `length` includes the leading spaces: row 14 is 33 spaces and 12 characters, 45 in all.
struct GreetingRow {
  int row;
  std::size_t length;
  std::size_t leading_spaces;
  std::vector<std::string> separators;  // in order; none for a single name
  bool ends_with_exclamation_mark;
};

const std::string kWide = "  -  ";
const std::string kNarrow = " - ";
const std::string kWideThenNarrow = "  - ";

const GreetingRow kGreetingRows[] = {
    {14, 45, 33, {}, false},
    {16, 60, 18, {kWide, kWide, kWideThenNarrow}, false},
    {17, 71, 6, {kNarrow, kNarrow, kNarrow, kNarrow, kNarrow}, false},
    {18, 66, 11, {kWide, kWide, kNarrow}, false},
    {20, 44, 34, {}, false},
    {21, 67, 12, {kNarrow, kNarrow, kNarrow, kNarrow}, true},
    {23, 76, 0, {kNarrow, kNarrow, kNarrow, kNarrow}, false},
};

TEST(GreetingsText, GreetingLinesAreCentredNamesJoinedByTheirSeparators) {
  for (const GreetingRow& expected : kGreetingRows) {
    SCOPED_TRACE("greeting row " + std::to_string(expected.row));
    std::string_view text = Row(expected.row);
    EXPECT_EQ(text.size(), expected.length);
    EXPECT_EQ(LeadingSpaces(text), expected.leading_spaces);
    text.remove_prefix(LeadingSpaces(text));
    EXPECT_EQ(text.ends_with('!'), expected.ends_with_exclamation_mark);
    // Taken off after the length check, which counts it, so that it does not become part of the
    // last name.
    if (expected.ends_with_exclamation_mark) text.remove_suffix(1);
    const SplitLine line = Split(text);
    // Compares number, order and exact spacing at once; the five separators of row 17 also fix its
    // names at six.
    EXPECT_EQ(line.separators, expected.separators);
    for (const std::string& name : line.names) {
      EXPECT_FALSE(name.empty());
      EXPECT_FALSE(name.starts_with(' ') || name.ends_with(' ')) << "'" << name << "'";
      // Bytes from 80h up fail whether char is signed or not: they are either negative or above
      // 7Eh.
      for (const char c : name) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "'" << name << "'";
    }
  }
}

TEST(GreetingsText, SingleNameRowsHoldTheirNames) {
  // Row 14: two words with two spaces between them, 12 characters in all.
  const std::string_view first = Row(14).substr(LeadingSpaces(Row(14)));
  EXPECT_EQ(first.size(), 12u);
  const std::size_t gap = first.find("  ");
  // Fatal because npos + 2 would wrap round to 1 and the checks below would look at the wrong
  // text.
  ASSERT_NE(gap, std::string_view::npos);
  EXPECT_EQ(first.substr(0, gap).find(' '), std::string_view::npos);
  // Also rules out a third space in the gap, which would be the first character of this part.
  EXPECT_EQ(first.substr(gap + 2).find(' '), std::string_view::npos);
  EXPECT_GT(gap, 0u);
  EXPECT_LT(gap + 2, first.size());

  const std::string_view second = Row(20).substr(LeadingSpaces(Row(20)));
  // 44 characters less 34 leading spaces, as kGreetingRows has it for row 20.
  EXPECT_EQ(second.size(), 10u);
}

}  // namespace
