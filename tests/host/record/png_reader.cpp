// SPDX-License-Identifier: GPL-2.0-or-later
// libpng's simplified reading interface, converting whatever the file holds to RGB.
#include "tests/host/record/png_reader.h"

#include <png.h>

#include <cstring>

namespace record_test {

// Decodes a PNG in libpng's two steps, header first and pixels second, so that the buffer can be
// sized in between; a failure in either gives nullopt.
std::optional<RgbImage> ReadRgbPng(const std::filesystem::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Must come before PNG_IMAGE_SIZE, which works out 3 bytes a pixel from it.
  image.format = PNG_FORMAT_RGB;
  RgbImage result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return result;
}

}  // namespace record_test
