// SPDX-License-Identifier: GPL-2.0-or-later
// The disk space a video takes: a bound for a whole run, known before it from its length, size
// and codecs, and a watch on the scratch folder while it goes, so that a disk too small is found
// before the run or while a whole, shorter video can still be made, not after the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/record/video/video_format.h"

namespace record {

// The most bytes the scratch files (and so the final file, which the mux copies them into) take
// for `seconds` of a run. The picture's rate grows with the picture's side (pixel-sharp content
// costs by its edges, not its area): the bound is about 1.3 times the highest rate measured over
// a whole run of the program, at its scrolling NFO, for each codec.
std::uint64_t VideoBytesBound(VideoContainer container, const PictureCoding& coding, int width,
                              int height, double seconds);

// The bytes free to this user on the filesystem of `path`, or nothing when it cannot be told.
std::optional<std::uint64_t> FreeBytes(const std::filesystem::path& path);

// Megabytes for a message: "12.3 MB".
std::string Megabytes(std::uint64_t bytes);

// Looks at the scratch folder and the final file's folder now and then as the video grows.
class VideoSpaceWatch {
 public:
  VideoSpaceWatch(std::filesystem::path scratch, std::filesystem::path final_folder);

  // A message once either disk is too full for the video made so far to be finished (encoded to
  // its end and put together beside its name); nothing until then.
  std::optional<std::string> Check();

 private:
  std::filesystem::path scratch_;
  std::filesystem::path final_folder_;
  std::uint64_t last_used_ = 0;
};

}  // namespace record
