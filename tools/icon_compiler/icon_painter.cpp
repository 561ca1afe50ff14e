// SPDX-License-Identifier: GPL-2.0-or-later
// Sampling: 8 x 8 points a pixel, each painted through the shapes in order with "over".
#include "tools/icon_compiler/icon_painter.h"

#include <algorithm>
#include <cmath>

namespace icon {
namespace {

// Finds a pixel's colour by testing a grid of points against the shapes in source order, blending
// the hits and averaging the results. PaintIcon computes the bounds of all shapes once; they serve
// both to skip shapes quickly and to place a sample within the vertical gradient. Blending and
// averaging work on premultiplied colour in the range 0 to 1, and only the finished pixel is
// turned back into plain bytes. Coordinates are in canvas units, with y growing downwards.
constexpr int kSamplesAcross = 8;

// Colour already multiplied by its alpha, so that a transparent sample adds nothing to an average
// and cannot darken or tint an edge.
struct Premultiplied {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
};

struct Bounds {
  double top = 0;
  double bottom = 0;
  double left = 0;
  double right = 0;
};

// An ellipse stores radii in x1 and y1, not a corner: centre (50, 40) with radii 20 and 10 gives
// top 30, bottom 50, left 30 and right 70. A polygon must have at least one point, as its first
// one seeds the minimum and maximum; ParseIconSource insists on three.
Bounds BoundsOf(const Shape& shape) {
  switch (shape.kind) {
    case Shape::Kind::kRect:
      return {shape.y0, shape.y1, shape.x0, shape.x1};
    case Shape::Kind::kEllipse:
      return {shape.y0 - shape.y1, shape.y0 + shape.y1, shape.x0 - shape.x1, shape.x0 + shape.x1};
    case Shape::Kind::kPolygon:
      break;
  }
  Bounds bounds{shape.points[0].y, shape.points[0].y, shape.points[0].x, shape.points[0].x};
  for (const Point& point : shape.points) {
    bounds.top = std::min(bounds.top, point.y);
    bounds.bottom = std::max(bounds.bottom, point.y);
    bounds.left = std::min(bounds.left, point.x);
    bounds.right = std::max(bounds.right, point.x);
  }
  return bounds;
}

bool InsideRoundedRect(const Shape& shape, double x, double y) {
  if (x < shape.x0 || x >= shape.x1 || y < shape.y0 || y >= shape.y1) return false;
  // Held to half of each side so that opposite corners cannot overlap: a 10 x 4 rectangle with
  // radius 5 gets radius 2.
  const double radius =
      std::min({shape.corner_radius, (shape.x1 - shape.x0) / 2, (shape.y1 - shape.y0) / 2});
  // Outside the corners' squares the rectangle is whole; inside one, the quarter circle decides.
  const double corner_x = std::clamp(x, shape.x0 + radius, shape.x1 - radius);
  const double corner_y = std::clamp(y, shape.y0 + radius, shape.y1 - radius);
  const double dx = x - corner_x;
  const double dy = y - corner_y;
  return dx * dx + dy * dy <= radius * radius;
}

// Even-odd rule: counts the edges crossed by a ray to the right, so an area enclosed twice by a
// self-crossing outline is outside. j trails i and starts at the last point, which closes the
// outline.
bool InsidePolygon(const std::vector<Point>& points, double x, double y) {
  bool inside = false;
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const Point& a = points[i];
    const Point& b = points[j];
    // The first test counts a shared corner for one side only and rules out level edges, so the
    // division is never by zero. For the edge (0, 0) to (4, 8) at y = 2 the crossing lies at x =
    // 1: a point at 0.5 flips, one at 3 does not.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

bool Inside(const Shape& shape, double x, double y) {
  switch (shape.kind) {
    case Shape::Kind::kRect:
      return InsideRoundedRect(shape, x, y);
    case Shape::Kind::kEllipse: {
      const double dx = (x - shape.x0) / shape.x1;
      const double dy = (y - shape.y0) / shape.y1;
      return dx * dx + dy * dy <= 1;
    }
    case Shape::Kind::kPolygon:
      return InsidePolygon(shape.points, x, y);
  }
  return false;
}

Premultiplied ColourAt(const Shape& shape, const Bounds& bounds, double y) {
  const double height = bounds.bottom - bounds.top;
  const double t = height > 0 ? std::clamp((y - bounds.top) / height, 0.0, 1.0) : 0.0;
  // Colour and alpha are mixed unmultiplied and multiplied afterwards. With top 20, bottom 60 and
  // y 30, t is 0.25, so a red running from 0 to 200 is 50 / 255 there.
  auto mix = [t](std::uint8_t a, std::uint8_t b) { return (a + (b - a) * t) / 255.0; };
  const double alpha = mix(shape.top.alpha, shape.bottom.alpha);
  return {mix(shape.top.red, shape.bottom.red) * alpha,
          mix(shape.top.green, shape.bottom.green) * alpha,
          mix(shape.top.blue, shape.bottom.blue) * alpha, alpha};
}

std::uint8_t ToByte(double value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

}  // namespace

std::vector<std::uint8_t> PaintIcon(const IconSource& source, int size) {
  std::vector<Bounds> bounds;
  for (const Shape& shape : source.shapes) bounds.push_back(BoundsOf(shape));
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  // For a canvas of 64 and a size of 16, 128 samples span the canvas, 0.5 units apart; the added
  // 0.5 puts the first at 0.25, the middle of its cell.
  const double units_per_sample = source.canvas / (static_cast<double>(size) * kSamplesAcross);
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      Premultiplied sum;
      for (int sy = 0; sy < kSamplesAcross; ++sy) {
        const double y = ((row * kSamplesAcross + sy) + 0.5) * units_per_sample;
        for (int sx = 0; sx < kSamplesAcross; ++sx) {
          const double x = ((column * kSamplesAcross + sx) + 0.5) * units_per_sample;
          Premultiplied sample;
          for (std::size_t index = 0; index < source.shapes.size(); ++index) {
            const Bounds& box = bounds[index];
            if (x < box.left || x > box.right || y < box.top || y > box.bottom) continue;
            if (!Inside(source.shapes[index], x, y)) continue;
            const Premultiplied paint = ColourAt(source.shapes[index], box, y);
            // What lies below shows through by the share the new paint leaves free, so later
            // shapes cover earlier ones and an opaque one hides them wholly.
            const double keep = 1 - paint.alpha;
            sample = {paint.red + sample.red * keep, paint.green + sample.green * keep,
                      paint.blue + sample.blue * keep, paint.alpha + sample.alpha * keep};
          }
          sum = {sum.red + sample.red, sum.green + sample.green, sum.blue + sample.blue,
                 sum.alpha + sample.alpha};
        }
      }
      constexpr double kSamples = kSamplesAcross * kSamplesAcross;
      const double alpha = sum.alpha / kSamples;
      std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(row) * size + column) * 4];
      // Dividing by alpha undoes the premultiplication. A pixel no shape touches skips it, as
      // alpha is 0, and keeps the zeros the vector was filled with.
      if (alpha > 0) {
        pixel[0] = ToByte(sum.red / kSamples / alpha);
        pixel[1] = ToByte(sum.green / kSamples / alpha);
        pixel[2] = ToByte(sum.blue / kSamples / alpha);
      }
      pixel[3] = ToByte(alpha);
    }
  }
  return rgba;
}

}  // namespace icon
