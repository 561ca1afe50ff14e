// SPDX-License-Identifier: GPL-2.0-or-later
// The icon's source reader (faults named by line) and painter (coverage, gradients, "over"),
// and the window's built icon: a square with see-through corners around an opaque picture.
#include <gtest/gtest.h>

#include <string>

#include "data/window_icon.h"
#include "tools/icon_compiler/icon_painter.h"
#include "tools/icon_compiler/icon_source.h"

namespace {

icon::IconSource Parse(const std::string& text) {
  std::string error;
  auto source = icon::ParseIconSource(text, "icon.txt", &error);
  EXPECT_TRUE(source) << error;
  return source.value_or(icon::IconSource{});
}

TEST(IconSource, ReadsShapesWithCommentsAndGradients) {
  const icon::IconSource source = Parse(
      "; the canvas\ncanvas 64\n"
      "rect 0 0 64 32 round 4 colour #102030 to #40506080 ; top half\n"
      "ellipse 32 32 8 4 colour #FFffFF\n"
      "polygon colour #000000 points 0,0 10,0 5,8.5\n");
  EXPECT_EQ(source.canvas, 64);
  ASSERT_EQ(source.shapes.size(), 3u);
  EXPECT_EQ(source.shapes[0].corner_radius, 4);
  EXPECT_EQ(source.shapes[0].top, (icon::Colour{0x10, 0x20, 0x30, 0xFF}));
  EXPECT_EQ(source.shapes[0].bottom, (icon::Colour{0x40, 0x50, 0x60, 0x80}));
  EXPECT_EQ(source.shapes[1].bottom, (icon::Colour{0xFF, 0xFF, 0xFF, 0xFF}));
  ASSERT_EQ(source.shapes[2].points.size(), 3u);
  EXPECT_EQ(source.shapes[2].points[2].y, 8.5);
}

TEST(IconSource, FaultsNameTheLineAndWhatIsWrong) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"rect 0 0 1 1 colour #000000\n", "icon.txt:1: the canvas comes before the shapes"},
      {"canvas 8\ncircle 1 1 1 colour #000000\n", "icon.txt:2: unknown keyword \"circle\""},
      {"canvas 8\nrect 0 0 x 1 colour #000000\n", "icon.txt:2: rect: \"x\" is not a number"},
      {"canvas 8\nrect 0 0 1\n", "icon.txt:2: rect: expected 4 numbers"},
      {"canvas 8\n\nrect 0 0 1 1 colour #00000\n", "icon.txt:3: rect: colour takes #RRGGBB"},
      {"canvas 8\nrect 0 0 1 1\n", "icon.txt:2: rect: the shape has no colour"},
      {"canvas 8\nrect 4 0 1 1 colour #000000\n", "icon.txt:2: rect: a rect's second corner"},
      {"canvas 8\nellipse 1 1 0 1 colour #000000\n", "icon.txt:2: ellipse: an ellipse's radii"},
      {"canvas 8\npolygon colour #000000 points 0,0 1,1\n", "needs 3 points or more"},
      {"canvas 8\npolygon colour #000000 points 0,0 1;1 2,2\n", "\"1\" is not a point X,Y"},
      {"canvas 8\nellipse 1 1 1 1 round 2 colour #000000\n", "unexpected \"round\""},
      {"canvas 8\ncanvas 8\n", "icon.txt:2: the canvas is given twice"},
      {"canvas 8\n", "icon.txt: no shapes"},
  };
  for (const auto& fault : cases) {
    std::string error;
    EXPECT_FALSE(icon::ParseIconSource(fault.text, "icon.txt", &error)) << fault.text;
    EXPECT_NE(error.find(fault.message), std::string::npos) << fault.text << " -> " << error;
  }
}

// The alpha of pixel (x, y) of an icon painted at `size`.
int AlphaAt(const std::vector<std::uint8_t>& rgba, int size, int x, int y) {
  return rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3];
}

TEST(IconPainter, EdgesCoverPixelsByTheirShare) {
  // On a 4-unit canvas at 4 pixels, a rect from x = 1.5 covers half of pixel 1 and all of 2.
  const auto rgba = icon::PaintIcon(Parse("canvas 4\nrect 1.5 0 3 4 colour #FF0000\n"), 4);
  EXPECT_EQ(AlphaAt(rgba, 4, 0, 0), 0);
  EXPECT_EQ(AlphaAt(rgba, 4, 1, 0), 128);
  EXPECT_EQ(AlphaAt(rgba, 4, 2, 0), 255);
  EXPECT_EQ(AlphaAt(rgba, 4, 3, 0), 0);
  // The colour of a partly covered pixel is the shape's own, not darkened by the transparency.
  EXPECT_EQ(rgba[4 * 1 + 0], 255);
  EXPECT_EQ(rgba[4 * 1 + 1], 0);
  // The same shape at twice the size covers twice the pixels.
  const auto large = icon::PaintIcon(Parse("canvas 4\nrect 1.5 0 3 4 colour #FF0000\n"), 8);
  EXPECT_EQ(AlphaAt(large, 8, 2, 0), 0);
  EXPECT_EQ(AlphaAt(large, 8, 3, 0), 255);
  EXPECT_EQ(AlphaAt(large, 8, 5, 0), 255);
  EXPECT_EQ(AlphaAt(large, 8, 6, 0), 0);
}

TEST(IconPainter, GradientsRunTopToBottomAndLaterShapesGoOver) {
  const auto rgba = icon::PaintIcon(Parse("canvas 2\n"
                                          "rect 0 0 2 2 colour #000000 to #FF0000\n"
                                          "rect 1 0 2 2 colour #0000FF80\n"),
                                    2);
  // The left column: the gradient's colour at each row's middle, a quarter and three quarters.
  EXPECT_NEAR(rgba[0], 64, 1);
  EXPECT_NEAR(rgba[2 * 4 * 1 + 0], 191, 1);
  // The right column: half blue over the gradient, and opaque.
  EXPECT_NEAR(rgba[4 * 1 + 0], 32, 1);
  EXPECT_NEAR(rgba[4 * 1 + 2], 128, 1);
  EXPECT_EQ(AlphaAt(rgba, 2, 1, 0), 255);
}

TEST(WindowIcon, IsOpaqueInTheMiddleAndSeeThroughAtTheCorners) {
  ASSERT_EQ(WindowIcon.size(), static_cast<std::size_t>(WindowIconSize) * WindowIconSize * 4);
  const std::vector<std::uint8_t> rgba(WindowIcon.begin(), WindowIcon.end());
  EXPECT_EQ(AlphaAt(rgba, WindowIconSize, 0, 0), 0);
  EXPECT_EQ(AlphaAt(rgba, WindowIconSize, WindowIconSize - 1, 0), 0);
  EXPECT_EQ(AlphaAt(rgba, WindowIconSize, WindowIconSize / 2, WindowIconSize / 2), 255);
}

}  // namespace
