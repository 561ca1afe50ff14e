// SPDX-License-Identifier: GPL-2.0-or-later
// Reads the two built-in glyph font blobs byte by byte, as their layout defines them, and checks
// header, record chain, character sets, glyph sizes and the palette indexes the art uses.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "data/message_font.h"
#include "data/title_font.h"

namespace {

// A blob is this fixed header followed by records with no gaps, and no count or offset table is
// read: the first record starts at offset 20, and each later one is found only by adding up the
// sizes before it.
constexpr std::size_t kHeaderSize = 20;
constexpr std::uint8_t kFieldMarker = 0xFE;

struct GlyphRecord {
  std::uint8_t code = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The sizes and counts are written out by hand instead of being taken from the blob, so that a
// change in the data shows up as a failure. `blob` is only a view of the font array, so copying a
// case copies no font bytes.
struct FontExpectation {
  const char* name;
  std::span<const std::uint8_t> blob;
  std::size_t blob_size;
  std::size_t glyph_count;
  int width;
  int height;
  std::string characters;  // ascending
  std::set<std::uint8_t> pixel_values;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FontExpectation& font, std::ostream* out) {
  *out << font.name;
}

// `extra` is taken by value and doubles as the result: ValuesFrom(1, 14, {0, 31}) returns 0 to 14
// and 31, 16 values in all.
std::set<std::uint8_t> ValuesFrom(std::uint8_t first, std::uint8_t last,
                                  std::set<std::uint8_t> extra) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop
  // when `last` is 255.
  for (int value = first; value <= last; ++value) extra.insert(static_cast<std::uint8_t>(value));
  return extra;
}

std::vector<FontExpectation> Fonts() {
  return {
      {"TitleFont", TitleFont, 24308, 46, 15, 35, "!'*,-./0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ[]",
       ValuesFrom(1, 14, {0, 31})},
      {"MessageFont", MessageFont, 9095, 33, 16, 17, "!(),.:;ABCDEFGHIJKLMNOPQRSTUVWXYZ",
       ValuesFrom(1, 8, {0})},
  };
}

// Walks the records from the end of the header; fails the test if a record runs past the end.
std::vector<GlyphRecord> ReadRecords(std::span<const std::uint8_t> blob) {
  std::vector<GlyphRecord> records;
  std::size_t position = kHeaderSize;
  while (position < blob.size()) {
    // The loop condition keeps `position` below the size, so this unsigned subtraction cannot
    // wrap.
    if (blob.size() - position < 3) {
      ADD_FAILURE() << "record head at offset " << position << " is cut off by the end";
      return records;
    }
    GlyphRecord record{.code = blob[position],
                       .width = blob[position + 1],
                       .height = blob[position + 2],
                       .pixels = {}};
    position += 3;
    const std::size_t pixel_count = static_cast<std::size_t>(record.width) * record.height;
    // Compares with the bytes left before any are copied. The head check above guarantees that
    // `position` is still at most the size here. On failure the records read so far are returned,
    // so a caller may get a short list.
    if (blob.size() - position < pixel_count) {
      ADD_FAILURE() << "pixels of record '" << record.code << "' run past the end of the blob";
      return records;
    }
    record.pixels.assign(blob.begin() + position, blob.begin() + position + pixel_count);
    position += pixel_count;
    records.push_back(std::move(record));
  }
  // For a blob shorter than the header the loop never runs, and this check reports it.
  EXPECT_EQ(position, blob.size()) << "the last record must end exactly at the end of the blob";
  return records;
}

class GlyphFontBlob : public testing::TestWithParam<FontExpectation> {};

TEST_P(GlyphFontBlob, HeaderIsThreeMarkedTextFieldsAndTheClosingBytes) {
  const FontExpectation& font = GetParam();
  // Fatal on purpose: first() and the fixed offsets below need at least 20 bytes.
  ASSERT_EQ(font.blob.size(), font.blob_size);
  const std::span<const std::uint8_t> header = font.blob.first(kHeaderSize);
  // FEh + 3 characters, FEh + 2 characters, FEh + 8 characters, then FEh 00h 00h 07h.
  const std::size_t marker_offsets[] = {0, 4, 7, 16};
  for (std::size_t offset : marker_offsets)
    EXPECT_EQ(header[offset], kFieldMarker) << "offset " << offset;
  EXPECT_EQ(header[17], 0x00);
  EXPECT_EQ(header[18], 0x00);
  EXPECT_EQ(header[19], 0x07);
  for (std::size_t offset = 0; offset < 16; ++offset) {
    // The markers were checked above, and FEh lies outside the printable range that the text bytes
    // must keep to.
    if (offset == 0 || offset == 4 || offset == 7) continue;
    EXPECT_TRUE(header[offset] >= 0x20 && header[offset] < 0x7F)
        << "header text byte at offset " << offset << " is " << int{header[offset]};
  }
}

TEST_P(GlyphFontBlob, RecordsChainToTheEndWithOneGlyphSize) {
  const FontExpectation& font = GetParam();
  const std::vector<GlyphRecord> records = ReadRecords(font.blob);
  ASSERT_EQ(records.size(), font.glyph_count);
  // Checks the table against itself: TitleFont gives 20 + 46 * (3 + 15 * 35) = 24308 and
  // MessageFont 20 + 33 * (3 + 16 * 17) = 9095.
  EXPECT_EQ(kHeaderSize + font.glyph_count * (3 + std::size_t(font.width) * font.height),
            font.blob_size);
  for (const GlyphRecord& record : records) {
    EXPECT_EQ(record.width, font.width) << "glyph '" << record.code << "'";
    EXPECT_EQ(record.height, font.height) << "glyph '" << record.code << "'";
  }
}

TEST_P(GlyphFontBlob, CodesAscendExactlyThroughTheCharacterSet) {
  const FontExpectation& font = GetParam();
  std::string codes;
  for (const GlyphRecord& record : ReadRecords(font.blob)) codes += static_cast<char>(record.code);
  // Equal to the ascending list: right set, ascending order, nothing twice, no space glyph.
  EXPECT_EQ(codes, font.characters);
}

TEST_P(GlyphFontBlob, PixelValuesUsedAreExactlyTheFontsPaletteIndexes) {
  const FontExpectation& font = GetParam();
  std::set<std::uint8_t> used;
  for (const GlyphRecord& record : ReadRecords(font.blob))
    used.insert(record.pixels.begin(), record.pixels.end());
  // Set equality works both ways: a stray value fails, and so does a listed index that no pixel
  // uses. New art that drops or adds a colour needs its entry in Fonts() changed too.
  EXPECT_EQ(used, font.pixel_values);
}

// Guards the art itself: a glyph left blank or pasted twice still passes every layout check.
TEST_P(GlyphFontBlob, EveryGlyphIsVisibleAndDifferentFromTheOthers) {
  const FontExpectation& font = GetParam();
  const std::vector<GlyphRecord> records = ReadRecords(font.blob);
  for (std::size_t index = 0; index < records.size(); ++index) {
    const GlyphRecord& record = records[index];
    std::size_t opaque = 0;
    for (std::uint8_t pixel : record.pixels) opaque += pixel != 0;
    EXPECT_GT(opaque, 0u) << "glyph '" << record.code << "' is blank";
    // Starting at index + 1 compares each pair once and never a glyph with itself.
    for (std::size_t other = index + 1; other < records.size(); ++other) {
      EXPECT_NE(record.pixels, records[other].pixels)
          << "glyphs '" << record.code << "' and '" << records[other].code << "' are the same";
    }
  }
}

// Runs every TEST_P above once per entry of Fonts(). GoogleTest needs the returned names to be
// unique and free of spaces and punctuation, so a new font's `name` must be too.
INSTANTIATE_TEST_SUITE_P(BuiltInFonts, GlyphFontBlob, testing::ValuesIn(Fonts()),
                         [](const testing::TestParamInfo<FontExpectation>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
