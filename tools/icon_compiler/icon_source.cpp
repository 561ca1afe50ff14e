// SPDX-License-Identifier: GPL-2.0-or-later
// Line by line: a keyword, its numbers, then named attributes; ';' starts a comment.
#include "tools/icon_compiler/icon_source.h"

#include <charconv>
#include <sstream>

namespace icon {
namespace {

// Reads the icon text into an IconSource, stopping at the first fault. ParseIconSource takes the
// lines one at a time, handles the canvas itself and gives each shape's line to ParseShape, which
// draws words from the same LineReader from where the keyword left off. The small parsers only
// report success or failure; ParseShape words the fault and ParseIconSource adds origin and line
// number. The canvas must come before the first shape.
class LineReader {
 public:
  explicit LineReader(const std::string& line) : words_(line) {}
  bool Next(std::string* word) { return static_cast<bool>(words_ >> *word); }

 private:
  std::istringstream words_;
};

// The whole word must be used up, so "12px" fails although it starts with a number. from_chars
// ignores the locale, so the decimal sign is a point everywhere, and it takes no leading plus
// sign.
bool ParseNumber(const std::string& word, double* value) {
  const char* end = word.data() + word.size();
  const auto [last, fault] = std::from_chars(word.data(), end, *value);
  return fault == std::errc() && last == end;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseColour(const std::string& word, Colour* colour) {
  if (word.empty() || word[0] != '#' || (word.size() != 7 && word.size() != 9)) return false;
  // Alpha starts opaque and is overwritten only by the nine-character form. "#FF8000" runs the
  // loop for three channels and gives 255, 128, 0 and 255.
  std::uint8_t channels[4] = {0, 0, 0, 255};
  for (std::size_t channel = 0; channel * 2 + 1 < word.size(); ++channel) {
    const int high = HexDigit(word[1 + channel * 2]);
    const int low = HexDigit(word[2 + channel * 2]);
    if (high < 0 || low < 0) return false;
    channels[channel] = static_cast<std::uint8_t>(high * 16 + low);
  }
  *colour = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

bool ParsePoint(const std::string& word, Point* point) {
  // Splits at the first comma, so "3,4,5" fails because "4,5" is not a whole number word. A blank
  // after the comma breaks the point into two words and fails as well.
  const std::size_t comma = word.find(',');
  return comma != std::string::npos && ParseNumber(word.substr(0, comma), &point->x) &&
         ParseNumber(word.substr(comma + 1), &point->y);
}

// One shape's line after its keyword; an empty result means it is well formed.
std::string ParseShape(LineReader& reader, Shape* shape) {
  // A polygon has no fixed numbers; its coordinates follow the word points.
  const int leading_numbers = shape->kind == Shape::Kind::kPolygon ? 0 : 4;
  double* numbers[4] = {&shape->x0, &shape->y0, &shape->x1, &shape->y1};
  std::string word;
  for (int index = 0; index < leading_numbers; ++index) {
    if (!reader.Next(&word)) return "expected 4 numbers";
    if (!ParseNumber(word, numbers[index])) return "\"" + word + "\" is not a number";
  }
  bool has_colour = false;
  while (reader.Next(&word)) {
    if (word == "round" && shape->kind == Shape::Kind::kRect) {
      if (!reader.Next(&word) || !ParseNumber(word, &shape->corner_radius) ||
          shape->corner_radius < 0)
        return "round takes a radius of 0 or more";
    } else if (word == "colour") {
      if (!reader.Next(&word) || !ParseColour(word, &shape->top))
        return "colour takes #RRGGBB or #RRGGBBAA";
      // Without a "to" the shape is one flat colour. Setting bottom here also means that "to" must
      // follow its colour, and that a second colour drops an earlier gradient.
      shape->bottom = shape->top;
      has_colour = true;
    } else if (word == "to" && has_colour) {
      if (!reader.Next(&word) || !ParseColour(word, &shape->bottom))
        return "to takes #RRGGBB or #RRGGBBAA";
    } else if (word == "points" && shape->kind == Shape::Kind::kPolygon) {
      // Takes all remaining words of the line as points, so points has to be the last attribute:
      // "polygon colour #FF0000 points 0,0 10,0 5,8" is accepted, but a colour after the points is
      // read as a bad point.
      while (reader.Next(&word)) {
        Point point;
        if (!ParsePoint(word, &point)) return "\"" + word + "\" is not a point X,Y";
        shape->points.push_back(point);
      }
      if (shape->points.size() < 3) return "a polygon needs 3 points or more";
    } else {
      return "unexpected \"" + word + "\"";
    }
  }
  // Checked after the loop because the attributes have no fixed order before points.
  if (!has_colour) return "the shape has no colour";
  if (shape->kind == Shape::Kind::kPolygon && shape->points.empty())
    return "a polygon needs its points";
  if (shape->kind == Shape::Kind::kRect && (shape->x1 <= shape->x0 || shape->y1 <= shape->y0))
    return "a rect's second corner must lie right of and below its first";
  // The painter divides by both radii, so zero must not get through.
  if (shape->kind == Shape::Kind::kEllipse && (shape->x1 <= 0 || shape->y1 <= 0))
    return "an ellipse's radii must be above 0";
  return {};
}

}  // namespace

std::optional<IconSource> ParseIconSource(const std::string& text, const std::string& origin,
                                          std::string* error) {
  IconSource source;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Captures number by reference, so a message carries the line being read at the time of the
  // call.
  auto fail = [&](const std::string& what) {
    *error = origin + ":" + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(lines, line)) {
    ++number;
    // Without a ';' find returns npos and substr keeps the whole line. Lines left blank are
    // skipped below but have already been counted, so reported numbers match the text.
    line = line.substr(0, line.find(';'));
    LineReader reader(line);
    std::string keyword;
    if (!reader.Next(&keyword)) continue;
    if (keyword == "canvas") {
      std::string word;
      // A canvas of 0 stands for not given yet, which works because a given one must be above 0.
      if (source.canvas != 0) return fail("the canvas is given twice");
      if (!reader.Next(&word) || !ParseNumber(word, &source.canvas) || source.canvas <= 0)
        return fail("canvas takes a size above 0");
      if (reader.Next(&word)) return fail("unexpected \"" + word + "\"");
      continue;
    }
    Shape shape;
    if (keyword == "rect") {
      shape.kind = Shape::Kind::kRect;
    } else if (keyword == "ellipse") {
      shape.kind = Shape::Kind::kEllipse;
    } else if (keyword == "polygon") {
      shape.kind = Shape::Kind::kPolygon;
    } else {
      return fail("unknown keyword \"" + keyword + "\" (canvas, rect, ellipse or polygon)");
    }
    if (source.canvas == 0) return fail("the canvas comes before the shapes");
    const std::string fault = ParseShape(reader, &shape);
    if (!fault.empty()) return fail(keyword + ": " + fault);
    source.shapes.push_back(std::move(shape));
  }
  // Also reached by an empty text or one with only a canvas; the fault belongs to no single line,
  // so the message has no number.
  if (source.shapes.empty()) {
    *error = origin + ": no shapes";
    return std::nullopt;
  }
  return source;
}

}  // namespace icon
