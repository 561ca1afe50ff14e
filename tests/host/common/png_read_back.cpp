// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a PNG back through libpng's own reader, without its transformations.
#include "tests/host/common/png_read_back.h"

#include <png.h>

#include <cstdio>

namespace host_test {

// Parses the PNG's header chunks first, since size, palette and row length come from them, then
// has libpng write all rows into one contiguous buffer. `ok` becomes true only after the last row
// is read, so check it before using the other fields.
ReadBack Read(const std::filesystem::path& path) {
  ReadBack back;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return back;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Returns 0 when first called; a libpng error in the calls below jumps back here with a non-zero
  // value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return back;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  back.width = static_cast<int>(png_get_image_width(png, info));
  back.height = static_cast<int>(png_get_image_height(png, info));
  back.colour_type = png_get_color_type(png, info);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  // An unknown unit makes x and y a bare ratio; a density in metres leaves `aspect` empty.
  if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_UNKNOWN)
    back.aspect = image::PixelAspect{x, y};
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count)) {
    for (int i = 0; i < count; ++i)
      back.palette.push_back(std::uint32_t{colours[i].red} << 16 |
                             std::uint32_t{colours[i].green} << 8 | colours[i].blue);
  }
  // Bytes as stored, so ten 4-bit indexes take 5.
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  back.samples.resize(row_bytes * back.height);
  std::vector<png_bytep> rows(back.height);
  // These pointers go into `samples`, which must not be resized before the read ends.
  for (int row = 0; row < back.height; ++row) rows[row] = back.samples.data() + row * row_bytes;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  back.ok = true;
  return back;
}

}  // namespace host_test
