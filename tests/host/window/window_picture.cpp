// SPDX-License-Identifier: GPL-2.0-or-later
// PPM parsing and the sampling back from the window's picture to the frame's dots.
#include "tests/host/window/window_picture.h"

#include <fstream>
#include <iterator>

#include "host/common/picture_placement.h"
#include "tests/host/window/child_process.h"

namespace testing_support {
namespace {

// Reads the next whitespace-separated number of a PPM header, skipping comments.
bool ReadHeaderNumber(std::istream& in, int* value) {
  // Peeking leaves the first byte of the number in the stream for the extraction below. At the end
  // of the file peek matches neither branch, so the loop ends and the extraction fails, which
  // returns false.
  for (;;) {
    const int c = in.peek();
    if (c == '#') {
      std::string comment;
      std::getline(in, comment);
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      in.get();
    } else {
      break;
    }
  }
  return static_cast<bool>(in >> *value);
}

}  // namespace

std::optional<RgbImage> ReadPpm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic(2, '\0');
  // A file that could not be opened or holds fewer than two bytes fails here too.
  if (!in.read(magic.data(), 2) || magic != "P6") return std::nullopt;
  RgbImage image;
  int max_value = 0;
  // The short-circuit keeps the header's order: width, height, largest value. Only 255 is taken,
  // because the size and the unpacking below count on one byte a sample.
  if (!ReadHeaderNumber(in, &image.width) || !ReadHeaderNumber(in, &image.height) ||
      !ReadHeaderNumber(in, &max_value) || max_value != 255 || image.width <= 0 ||
      image.height <= 0)
    return std::nullopt;
  // Exactly one byte goes, as the samples are binary: skipping whitespace freely would swallow a
  // first sample of 0x20 or 0x0A.
  in.get();  // the one whitespace byte before the samples
  std::vector<unsigned char> bytes(static_cast<std::size_t>(image.width) * image.height * 3);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return std::nullopt;
  image.pixels.resize(bytes.size() / 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    // Red comes first in the file: the bytes 0x12, 0x34, 0x56 become 0x00123456.
    image.pixels[i] = (static_cast<std::uint32_t>(bytes[3 * i]) << 16) |
                      (static_cast<std::uint32_t>(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
  }
  return image;
}

std::optional<RgbImage> ReadPicture(const std::filesystem::path& path,
                                    const std::filesystem::path& scratch) {
  int status = 0;
  // The ppm: prefix sets the format whatever the scratch file is called, and the depth of 8 gives
  // the largest value of 255 that ReadPpm asks for.
  RunCommand("convert '" + path.string() + "' -depth 8 'ppm:" + scratch.string() + "'", &status);
  if (status != 0) return std::nullopt;
  return ReadPpm(scratch);
}

std::optional<RgbImage> CaptureWindow(const std::string& window_id,
                                      const std::filesystem::path& scratch) {
  int status = 0;
  RunCommand("import -window " + window_id + " -depth 8 'ppm:" + scratch.string() + "' 2>/dev/null",
             &status);
  if (status != 0) return std::nullopt;
  return ReadPpm(scratch);
}

RgbImage FrameInWindow(const RgbImage& window, int frame_width, int frame_height) {
  const host::PictureRect place = host::PlaceFourByThree(window.width, window.height);
  RgbImage frame;
  frame.width = frame_width;
  frame.height = frame_height;
  frame.pixels.resize(static_cast<std::size_t>(frame_width) * frame_height);
  for (int y = 0; y < frame_height; ++y) {
    // The middle of dot y lies at (2y + 1) / (2 * frame_height) of the height. With 400 rows in
    // 720 pixels, row 0 gives 0 and row 399 gives 799 * 720 / 800 = 719, so the result stays
    // inside the place.
    const int window_y =
        place.y + static_cast<int>((2LL * y + 1) * place.height / (2 * frame_height));
    for (int x = 0; x < frame_width; ++x) {
      const int window_x =
          place.x + static_cast<int>((2LL * x + 1) * place.width / (2 * frame_width));
      frame.pixels[static_cast<std::size_t>(y) * frame_width + x] =
          window.pixels[static_cast<std::size_t>(window_y) * window.width + window_x];
    }
  }
  return frame;
}

double DifferingShare(const RgbImage& a, const RgbImage& b) {
  // Empty pictures count as wholly different, which also keeps the division below from having a
  // zero divisor.
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
  return static_cast<double>(differing) / static_cast<double>(a.pixels.size());
}

}  // namespace testing_support
