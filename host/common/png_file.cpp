// PNG output through libpng, with errors turned into a message instead of a longjmp out of the
// caller.
#include "host/common/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace image {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool WritePng(const std::string& path, int width, int height, int color_type,
              std::span<const std::uint8_t> pixels, int bytes_per_pixel,
              const std::array<std::array<std::uint8_t, 3>, 256>* palette, std::string* error) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<size_t>(width) * height * bytes_per_pixel) {
    if (error) *error = "image has no pixels or too few";
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    if (error) *error = "out of memory for PNG";
    return false;
  }
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) {
    rows[y] =
        const_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * width * bytes_per_pixel);
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (error) *error = "cannot write " + path;
    return false;
  }
  png_init_io(png, file.get());
  // Fast compression: shots are taken in bulk and the data is flat-coloured.
  png_set_compression_level(png, 3);
  png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color png_palette[256];
  if (palette) {
    for (int i = 0; i < 256; ++i) {
      png_palette[i] = {(*palette)[i][0], (*palette)[i][1], (*palette)[i][2]};
    }
    png_set_PLTE(png, info, png_palette, 256);
  }
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

bool WriteRgbPng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb,
                 std::string* error) {
  return WritePng(path, width, height, PNG_COLOR_TYPE_RGB, rgb, 3, nullptr, error);
}

bool WriteRgbaPng(const std::string& path, int width, int height,
                  std::span<const std::uint8_t> rgba, std::string* error) {
  return WritePng(path, width, height, PNG_COLOR_TYPE_RGB_ALPHA, rgba, 4, nullptr, error);
}

bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const std::uint8_t> indexes,
                     const std::array<std::array<std::uint8_t, 3>, 256>& palette,
                     std::string* error) {
  return WritePng(path, width, height, PNG_COLOR_TYPE_PALETTE, indexes, 1, &palette, error);
}

}  // namespace image
