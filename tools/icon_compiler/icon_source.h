// SPDX-License-Identifier: GPL-2.0-or-later
// The icon's readable source: a canvas size and the shapes painted on it, read from text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace icon {

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  bool operator==(const Colour&) const = default;
};

struct Point {
  double x = 0;
  double y = 0;
};

struct Shape {
  enum class Kind { kRect, kEllipse, kPolygon };
  Kind kind = Kind::kRect;
  // kRect: the corners (x0, y0) and (x1, y1); kEllipse: the centre (x0, y0) and radii (x1, y1).
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  double corner_radius = 0;   // kRect only
  std::vector<Point> points;  // kPolygon only
  Colour top;                 // the colour at the shape's top edge
  Colour bottom;              // and at its bottom: the same as `top` without a gradient
};

struct IconSource {
  double canvas = 0;  // width and height in the shapes' units
  std::vector<Shape> shapes;
};

// Reads the source text; on a fault, nothing and `error` as "ORIGIN:LINE: what is wrong".
std::optional<IconSource> ParseIconSource(const std::string& text, const std::string& origin,
                                          std::string* error);

}  // namespace icon
