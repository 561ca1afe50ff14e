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

inline constexpr int kVideoFramesPerSecond = 60;

// By the file's extension (.mp4, .mkv, .webm, in any case); nothing for any other.
std::optional<VideoContainer> ContainerForPath(const std::filesystem::path& path);

// The scratch files' names, each with an extension its muxer takes.
std::string PictureFileName(VideoContainer container);
std::string SoundFileName(VideoContainer container);

// Raw I420 frames (BT.709, limited range) of width x height at 60 a second on standard input,
// encoded into `picture`.
std::vector<std::string> PictureArguments(VideoContainer container, int width, int height,
                                          const std::filesystem::path& picture);

// Raw mono 16-bit samples at `rate_hz` on standard input, encoded into `sound`.
std::vector<std::string> SoundArguments(VideoContainer container, int rate_hz,
                                        const std::filesystem::path& sound);

// The encoded picture and sound, unchanged, in one file.
std::vector<std::string> MuxArguments(VideoContainer container,
                                      const std::filesystem::path& picture,
                                      const std::filesystem::path& sound,
                                      const std::filesystem::path& output);

}  // namespace record
