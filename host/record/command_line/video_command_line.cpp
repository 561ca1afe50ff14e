// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing and checking of the video and contact sheet options.
#include "host/record/command_line/video_command_line.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "host/common/moments.h"
#include "host/record/video/video_format.h"

namespace record {
namespace {

// Turns the text of the video and contact sheet options into fields of RecordingOptions and
// refuses values that cannot be used. Each Parse function judges one value and writes to options
// only once its checks have passed; otherwise it leaves a message in error and returns false.
// CheckVideoOptions comes after them, when the whole command line has been read, because its rules
// join two options that may be given in either order.
constexpr int kSmallestVideoWidth = 160;
constexpr int kLargestVideoWidth = 3840;
constexpr int kMostFramesPerSecond = 240;

// The number must fill the whole text: for "30fps" from_chars stops at the f, short of the end,
// and nothing is returned. A plus sign, a leading space or a number too large for an int is
// refused too, but a minus sign is accepted, so callers check the range themselves.
std::optional<int> ParseWholeNumber(std::string_view text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

bool NamesAFolder(const std::string& path) {
  std::error_code ignored;
  // The error_code overload keeps a missing or unreadable path from throwing; it simply counts as
  // no folder.
  return std::filesystem::is_directory(path, ignored);
}

}  // namespace

bool ParseVideoPath(const std::string& value, RecordingOptions* options, std::string* error) {
  // Tested before the extension, since a folder may itself be called clip.mp4 and would pass the
  // next check.
  if (NamesAFolder(value)) {
    *error =
        "--video '" + value + "' is a folder: give a file in it, ending in .mp4, .mkv or .webm";
    return false;
  }
  if (!ContainerForPath(value)) {
    *error = "--video takes a file ending in .mp4, .mkv or .webm, not '" + value + "'";
    return false;
  }
  options->video.path = value;
  return true;
}

// The shape is compared in whole numbers: 960x720 gives 2880 on both sides, while 1280x720 gives
// 3840 against 2880 and is refused. 164x123 has the right shape but an odd height, so it fails as
// well.
bool ParseVideoSize(const std::string& text, RecordingOptions* options, std::string* error) {
  VideoOptions* video = &options->video;
  const auto x = text.find('x');
  // Without an x both sides stay empty and fail below. Only the first x splits, so "960x720x2"
  // leaves "720x2" as the height, which is no whole number.
  const auto width = x == std::string::npos ? std::nullopt : ParseWholeNumber(text.substr(0, x));
  const auto height = x == std::string::npos ? std::nullopt : ParseWholeNumber(text.substr(x + 1));
  // The range first, so that the shape's products stay within an int.
  if (!width || !height || *width < kSmallestVideoWidth || *width > kLargestVideoWidth ||
      *height < 1 || *height > kLargestVideoWidth || *width * 3 != *height * 4 || *width % 2 != 0 ||
      *height % 2 != 0) {
    *error =
        "--video-size takes WIDTHxHEIGHT at 4:3 with even sides from 160x120 to 3840x2880 "
        "(like 960x720 or 1440x1080), not '" +
        text + "'";
    return false;
  }
  video->width = *width;
  video->height = *height;
  video->size_given = true;
  return true;
}

bool ParseVideoRate(const std::string& value, RecordingOptions* options, std::string* error) {
  const auto rate = ParseWholeNumber(value);
  // Zero has to be refused here, because CheckVideoOptions takes a rate above zero as the sign
  // that one was given.
  if (!rate || *rate < 1 || *rate > kMostFramesPerSecond) {
    *error = "--video-fps takes a whole number of frames a second from 1 to " +
             std::to_string(kMostFramesPerSecond) + ", not '" + value + "'";
    return false;
  }
  options->video.frames_per_second = *rate;
  return true;
}

bool ParseSheetPath(const std::string& value, RecordingOptions* options, std::string* error) {
  std::string extension = std::filesystem::path(value).extension().string();
  // Lower case for the comparison only, so .PNG is accepted and the path keeps its spelling.
  // tolower needs the unsigned char cast, as a negative char is undefined for it.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (NamesAFolder(value)) {
    *error = "--sheet '" + value + "' is a folder: give a file in it, ending in .png";
    return false;
  }
  if (extension != ".png") {
    *error = "--sheet takes a file ending in .png, not '" + value + "'";
    return false;
  }
  options->sheet.path = value;
  return true;
}

bool ParseSheetInterval(const std::string& value, RecordingOptions* options, std::string* error) {
  std::string reason;
  const auto every_ps = host::ParseSeconds(value, false, &reason);
  // The lower bound also keeps the interval above zero, which the division in CheckVideoOptions
  // needs.
  if (!every_ps || *every_ps < pc::Milliseconds(1)) {
    *error = "--sheet-every takes a number of seconds of at least 0.001, not '" + value + "'" +
             (reason.find("longest") != std::string::npos ? ": " + reason : "");
    return false;
  }
  options->sheet.every_ps = *every_ps;
  options->sheet.every_given = true;
  return true;
}

bool CheckVideoOptions(const RecordingOptions& options, std::string* error) {
  if (options.video.path.empty() && options.video.size_given) {
    *error = "--video-size needs --video";
    return false;
  }
  if (options.video.path.empty() && options.video.frames_per_second > 0) {
    *error = "--video-fps needs --video";
    return false;
  }
  if (options.video.lossless && ContainerForPath(options.video.path) != VideoContainer::kMatroska) {
    *error = "--lossless needs --video with a .mkv file";
    return false;
  }
  if (options.sheet.path.empty() && options.sheet.every_given) {
    *error = "--sheet-every needs --sheet";
    return false;
  }
  if (!options.sheet.path.empty()) {
    // The added one is the moment at 0: a limit of 600 s with an interval of 2 s gives 300 + 1 =
    // 301 thumbnails. At 0.6 s it would be 1001, one too many.
    const auto most = static_cast<std::uint64_t>(options.until_ps / options.sheet.every_ps) + 1;
    if (most > kMostThumbnails) {
      *error = "--sheet-every is too short for a run of up to " +
               std::to_string(options.until_ps / pc::kPicosecondsPerSecond) +
               " s: " + std::to_string(most) + " thumbnails, more than " +
               std::to_string(kMostThumbnails) + " (set --until or a longer interval)";
      return false;
    }
  }
  return true;
}

}  // namespace record
