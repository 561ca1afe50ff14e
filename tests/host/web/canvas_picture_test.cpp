// SPDX-License-Identifier: GPL-2.0-or-later
// The canvas's picture: the canvas's byte order, opaque at every size, and a partial update that
// leaves the same bytes as drawing the frame whole.
#include "host/web/canvas_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Compares the RGBA bytes of a canvas picture with values written by hand or with those of a
// second picture drawn whole. MakeFrame fills a frame with a pattern fixed by its seed, so equal
// arguments give equal frames, and Bytes copies the picture out. Update takes one flag per source
// row, and an empty list asks for a whole draw. The span it returns tells which output rows were
// drawn.
pc::Frame MakeFrame(int width, int height, std::uint32_t seed) {
  pc::Frame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i)
    frame.pixels[i] = (static_cast<std::uint32_t>(i) * 2654435761u + seed) & 0xFFFFFFu;
  return frame;
}

std::vector<std::uint8_t> Bytes(const web::CanvasPicture& picture) {
  const std::uint8_t* rgba = picture.rgba();
  return {rgba, rgba + static_cast<std::size_t>(picture.width()) * picture.height() * 4};
}

TEST(CanvasPicture, AtDotSizeEachPixelIsRedGreenBlueOpaque) {
  pc::Frame frame = MakeFrame(3, 2, 0);
  frame.pixels = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x000000};
  web::CanvasPicture picture;
  const host::RowSpan rows = picture.Update(frame, {});
  EXPECT_EQ(rows, (host::RowSpan{0, 2}));
  ASSERT_EQ(picture.width(), 3);
  ASSERT_EQ(picture.height(), 2);
  const std::vector<std::uint8_t> expected = {0x11, 0x22, 0x33, 0xFF, 0x44, 0x55, 0x66, 0xFF,
                                              0x77, 0x88, 0x99, 0xFF, 0xAA, 0xBB, 0xCC, 0xFF,
                                              0xDD, 0xEE, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF};
  EXPECT_EQ(Bytes(picture), expected);
}

TEST(CanvasPicture, ScaledPictureIsOpaqueAndOfTheCanvasSize) {
  web::CanvasPicture picture;
  picture.SetOutputSize(1000, 750);
  picture.Update(MakeFrame(720, 400, 7), {});
  ASSERT_EQ(picture.width(), 1000);
  ASSERT_EQ(picture.height(), 750);
  const std::vector<std::uint8_t> bytes = Bytes(picture);
  // Starts at the fourth byte of the first pixel and steps by four, so it reads alpha alone.
  for (std::size_t i = 3; i < bytes.size(); i += 4) ASSERT_EQ(bytes[i], 0xFF) << "pixel " << i / 4;
}

TEST(CanvasPicture, ChangedRowsGiveTheSameBytesAsAWholeDraw) {
  // The sizes include both enlarging and shrinking: at 300 x 225, 400 source rows share 225 output
  // rows, so a changed row may share its output with an unchanged one.
  const struct {
    int output_width, output_height;
  } sizes[] = {{0, 0}, {640, 480}, {1366, 1024}, {300, 225}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.output_width << " x " << size.output_height);
    const pc::Frame first = MakeFrame(720, 400, 1);
    pc::Frame second = first;
    std::vector<std::uint8_t> changed(400, 0);
    // Takes in the first and last rows, two that touch and one on its own.
    for (const int row : {0, 17, 18, 200, 399}) {
      changed[row] = 1;
      // XOR with a non-zero value changes each pixel of the row, so a flagged row that was not
      // redrawn would show in the bytes.
      for (int x = 0; x < 720; ++x) second.pixels[row * 720 + x] ^= 0x5A3C96u;
    }
    second.rows_changed = changed;

    web::CanvasPicture updated;
    updated.SetOutputSize(size.output_width, size.output_height);
    updated.Update(first, {});
    const host::RowSpan rows = updated.Update(second, changed);
    EXPECT_FALSE(rows.empty());
    EXPECT_FALSE(updated.needs_redraw());

    web::CanvasPicture whole;
    whole.SetOutputSize(size.output_width, size.output_height);
    whole.Update(second, {});
    EXPECT_EQ(Bytes(updated), Bytes(whole));
  }
}

TEST(CanvasPicture, NewSizeOrNewFrameShapeRedrawsWhole) {
  web::CanvasPicture picture;
  picture.Update(MakeFrame(720, 400, 3), {});
  const std::vector<std::uint8_t> no_change(400, 0);
  // A full list of zeros says that no row changed, unlike an empty list, so nothing is drawn.
  EXPECT_TRUE(picture.Update(MakeFrame(720, 400, 3), no_change).empty());

  picture.SetOutputSize(800, 600);
  EXPECT_TRUE(picture.needs_redraw());
  // The flags still say that nothing changed, but the new size overrides them and all 600 output
  // rows are drawn.
  EXPECT_EQ(picture.Update(MakeFrame(720, 400, 3), no_change), (host::RowSpan{0, 600}));

  // The intro's mode: the same canvas, a frame of another shape.
  EXPECT_EQ(picture.Update(MakeFrame(512, 512, 3), no_change), (host::RowSpan{0, 600}));
  // The output size set earlier outlasts the change of frame shape.
  EXPECT_EQ(picture.width(), 800);
}

}  // namespace
