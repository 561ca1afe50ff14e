// SPDX-License-Identifier: GPL-2.0-or-later
// The kinds of video file the recorder makes and the ffmpeg arguments for each: the picture and
// the sound are encoded by two children while the run goes, each from a pipe, then put together
// into one file once the run has ended.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace record {

enum class VideoContainer { kMp4, kMatroska, kWebm };

// How the picture is coded: at each frame's own time or a constant rate, lossy or lossless.
struct PictureCoding {
  int frames_per_second = 0;  // 0: each picture at its own timestamp
  bool lossless = false;
};

// By the file's extension (.mp4, .mkv, .webm, in any case); nothing for any other.
std::optional<VideoContainer> ContainerForPath(const std::filesystem::path& path);

// The scratch files' names, each with an extension its muxer takes.
std::string PictureFileName(VideoContainer container);
std::string SoundFileName(VideoContainer container);

// Raw pictures in a Matroska stream on standard input (see raw_picture_stream.h), encoded into
// `picture`: I420 (BT.709, limited range) for lossy codecs, RGB for the lossless one.
std::vector<std::string> PictureArguments(VideoContainer container, const PictureCoding& coding,
                                          const std::filesystem::path& picture);

// Raw mono 16-bit samples at `rate_hz` on standard input, encoded into `sound`.
std::vector<std::string> SoundArguments(VideoContainer container, int rate_hz,
                                        const std::filesystem::path& sound);

// The encoded picture and sound, unchanged, in one file.
std::vector<std::string> MuxArguments(VideoContainer container, const PictureCoding& coding,
                                      const std::filesystem::path& picture,
                                      const std::filesystem::path& sound,
                                      const std::filesystem::path& output);

}  // namespace record
