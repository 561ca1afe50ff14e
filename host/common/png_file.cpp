// SPDX-License-Identifier: GPL-2.0-or-later
// PNG output through libpng, with errors turned into a message instead of a longjmp out of the
// caller.
#include "host/common/png_file.h"

#include <png.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

namespace image {
namespace {

// The first failure's reason, from the writes (errno) or from libpng's own message; libpng's
// default handlers would print to stderr and abort.
struct PngFailure {
  std::FILE* file = nullptr;
  // Stays 0 unless a file operation failed; WritePng then reports `message` instead.
  int error_number = 0;
  std::string message;
};

// libpng hands back the PngFailure given to png_set_write_fn, which carries the open file.
// png_error does not return: it goes through NoteError to the setjmp in WriteInto.
void WriteToFile(png_structp png, png_bytep data, png_size_t size) {
  auto* failure = static_cast<PngFailure*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, size, failure->file) != size) {
    // EIO stands in when errno was not set, since a 0 here would read as no file error.
    failure->error_number = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

void FlushFile(png_structp png) {
  auto* failure = static_cast<PngFailure*>(png_get_io_ptr(png));
  if (std::fflush(failure->file) != 0) {
    failure->error_number = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

// libpng requires that an error handler not return, hence the jump at the end. The text is copied
// into the PngFailure first, as the PNG structures are destroyed after the jump.
void NoteError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  if (failure->message.empty()) failure->message = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Writes the image into an open file; false with the reason in `failure`.
bool WriteInto(std::FILE* file, int width, int height, int color_type,
               std::span<const std::uint8_t> pixels, int bytes_per_pixel,
               const std::array<std::array<std::uint8_t, 3>, 256>* palette,
               std::optional<PixelAspect> aspect, PngFailure* failure) {
  failure->file = file;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, NoteError, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    failure->message = "out of memory for PNG";
    return false;
  }
  // Pointers to the start of each row within `pixels`, which is not copied. The vector is built
  // before setjmp, so a jump back skips no destructor and it is freed on the normal return.
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) {
    rows[y] =
        const_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * width * bytes_per_pixel);
  }
  // setjmp gives 0 the first time through; any libpng error in the calls below comes back here
  // with 1. Those calls must therefore stay after this line, and no object with a destructor may
  // be created between here and them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, failure, WriteToFile, FlushFile);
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
  if (aspect) {
    png_set_pHYs(png, info, aspect->x_per_unit, aspect->y_per_unit, PNG_RESOLUTION_UNKNOWN);
  }
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Bytes may still lie in stdio's buffer; writing them out here lets a full disk show as a
  // failure with its errno.
  if (std::fflush(file) != 0) {
    failure->error_number = errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

// A file that could not be written whole is removed: no half a picture under the name.
bool WritePng(const std::string& path, int width, int height, int color_type,
              std::span<const std::uint8_t> pixels, int bytes_per_pixel,
              const std::array<std::array<std::uint8_t, 3>, 256>* palette,
              std::optional<PixelAspect> aspect, std::string* error) {
  // Checked before fopen, whose "wb" would empty an existing file. A 2 x 2 RGB image needs 2 * 2 *
  // 3 = 12 bytes; more are accepted and ignored.
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<size_t>(width) * height * bytes_per_pixel) {
    if (error) *error = "image has no pixels or too few";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  PngFailure failure;
  bool written = WriteInto(file, width, height, color_type, pixels, bytes_per_pixel, palette,
                           aspect, &failure);
  // fclose comes first in the condition so that the file is closed either way; its error counts
  // only when nothing failed earlier, which keeps the first reason.
  if (std::fclose(file) != 0 && written) {
    failure.error_number = errno != 0 ? errno : EIO;
    written = false;
  }
  if (written) return true;
  std::remove(path.c_str());
  if (error) {
    *error = "cannot write " + path + ": " +
             (failure.error_number != 0 ? std::strerror(failure.error_number) : failure.message);
  }
  return false;
}

// The width is widened before the multiplication, so that the product is not formed in int.
bool HasPixels(int width, int height, std::size_t count) {
  return width > 0 && height > 0 && count >= static_cast<std::size_t>(width) * height;
}

}  // namespace

PixelAspect FourByThreeAspect(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // A pixel is 4 / width of the picture wide and 3 / height high.
  const std::uint64_t across = 3 * static_cast<std::uint64_t>(width);
  // For 640 x 400, across is 1920 and down is 1600; their common divisor 320 reduces them to 6 and
  // 5, a pixel 5/6 as wide as high. 640 x 480 gives 1 and 1.
  const std::uint64_t down = 4 * static_cast<std::uint64_t>(height);
  const std::uint64_t common = std::gcd(across, down);
  return {static_cast<std::uint32_t>(across / common), static_cast<std::uint32_t>(down / common)};
}

bool WriteRgbPng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb,
                 std::string* error, std::optional<PixelAspect> aspect) {
  return WritePng(path, width, height, PNG_COLOR_TYPE_RGB, rgb, 3, nullptr, aspect, error);
}

bool WriteRgbaPng(const std::string& path, int width, int height,
                  std::span<const std::uint8_t> rgba, std::string* error) {
  return WritePng(path, width, height, PNG_COLOR_TYPE_RGB_ALPHA, rgba, 4, nullptr, std::nullopt,
                  error);
}

bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const std::uint8_t> indexes,
                     const std::array<std::array<std::uint8_t, 3>, 256>& palette,
                     std::string* error, std::optional<PixelAspect> aspect) {
  // A palette that is not null is what makes WriteInto add the PLTE chunk.
  return WritePng(path, width, height, PNG_COLOR_TYPE_PALETTE, indexes, 1, &palette, aspect, error);
}

bool WriteFramePng(const std::string& path, int width, int height,
                   std::span<const std::uint32_t> pixels, std::optional<PixelAspect> aspect,
                   std::string* error) {
  // WritePng checks only the converted bytes, so the source must be checked before the loop reads
  // `count` pixels from it.
  if (!HasPixels(width, height, pixels.size())) {
    if (error) *error = "image has no pixels or too few";
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(width) * height;
  std::vector<std::uint8_t> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    // 0x00123456 becomes the bytes 0x12, 0x34, 0x56; the top byte is dropped.
    rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
  }
  return WriteRgbPng(path, width, height, rgb, error, aspect);
}

// Works in three steps: give an index to each pixel whose colour the palette holds, put the
// missing colours into entries left over, then write. The file is opened only in the last step, so
// running out of entries leaves whatever is at `path` untouched.
bool WriteIndexedFramePng(const std::string& path, int width, int height,
                          std::span<const std::uint32_t> pixels,
                          std::span<const std::uint8_t> drawn_indexes,
                          const std::array<std::uint32_t, 256>& palette,
                          std::optional<PixelAspect> aspect, std::string* error) {
  if (!HasPixels(width, height, pixels.size())) {
    if (error) *error = "image has no pixels or too few";
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(width) * height;
  // A list shorter than the frame is ignored altogether, not used for the pixels it covers.
  const bool has_drawn_indexes = drawn_indexes.size() >= count;
  std::unordered_map<std::uint32_t, std::uint8_t> index_of;
  // Runs downwards so that the lowest index is stored last and wins: if entries 3 and 7 hold the
  // same colour, 7 is put in first and 3 replaces it.
  for (int index = 255; index >= 0; --index)
    index_of[palette[index] & 0xFFFFFF] = static_cast<std::uint8_t>(index);

  // First every pixel that the palette can show: its own index, or else the lowest index of its
  // colour. The rest wait until every entry in use is known.
  std::vector<std::uint8_t> indexes(count);
  std::bitset<256> used;
  // Each missing colour once, in the order first met; `waiting` holds the positions of all pixels
  // that have one.
  std::vector<std::uint32_t> lacking;
  std::vector<std::size_t> waiting;
  // Has bits above the low 24, so it equals no masked colour and the first lookup is always made.
  std::uint32_t last = ~std::uint32_t{0};
  int last_index = -1;  // of `last`, -1 when the palette lacks it
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t colour = pixels[i] & 0xFFFFFF;
    // Two entries may hold the same colour, so the drawn index is tried before the lookup, which
    // would turn it into the lowest one. `last` is left alone here and still matches `last_index`.
    if (has_drawn_indexes && (palette[drawn_indexes[i]] & 0xFFFFFF) == colour) {
      indexes[i] = drawn_indexes[i];
      used.set(drawn_indexes[i]);
      continue;
    }
    if (colour != last) {  // runs of one colour are the rule
      last = colour;
      const auto found = index_of.find(colour);
      last_index = found == index_of.end() ? -1 : found->second;
      if (last_index < 0 && std::find(lacking.begin(), lacking.end(), colour) == lacking.end())
        lacking.push_back(colour);
    }
    if (last_index >= 0) {
      indexes[i] = static_cast<std::uint8_t>(last_index);
      used.set(static_cast<std::size_t>(last_index));
    } else {
      waiting.push_back(i);
    }
  }
  // A colour the palette lacks (it changed while the frame was drawn) takes an entry that no
  // pixel uses.
  std::array<std::uint32_t, 256> colours = palette;
  std::unordered_map<std::uint32_t, std::uint8_t> spare_of;
  // Only moves forward, since entries are never given back. With 0, 1 and 3 in use, two missing
  // colours take 2 and then 4.
  std::size_t next_free = 0;
  for (const std::uint32_t colour : lacking) {
    while (next_free < 256 && used.test(next_free)) ++next_free;
    if (next_free == 256) {
      if (error) {
        *error = "cannot write " + path +
                 ": the frame needs more than 256 colours (its palette changed while it was drawn)";
      }
      return false;
    }
    colours[next_free] = colour;
    used.set(next_free);
    spare_of[colour] = static_cast<std::uint8_t>(next_free);
  }
  // at() finds every colour here, because a pixel is put in `waiting` only once its colour is in
  // `lacking`.
  for (const std::size_t i : waiting) indexes[i] = spare_of.at(pixels[i] & 0xFFFFFF);
  std::array<std::array<std::uint8_t, 3>, 256> entries{};
  // All 256 entries are written, used or not, so untouched ones keep the palette's colours at
  // their own indexes.
  for (int index = 0; index < 256; ++index) {
    entries[index] = {static_cast<std::uint8_t>(colours[index] >> 16),
                      static_cast<std::uint8_t>(colours[index] >> 8),
                      static_cast<std::uint8_t>(colours[index])};
  }
  return WriteIndexedPng(path, width, height, indexes, entries, error, aspect);
}

}  // namespace image
