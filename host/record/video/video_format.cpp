// SPDX-License-Identifier: GPL-2.0-or-later
// Codec choices: H.264 with AAC for .mp4 and with FLAC for .mkv, VP9 and Opus for .webm; the
// picture comes as 4:2:0 BT.709, tagged so that every player shows the colours the machine made,
// or, lossless, as RGB into H.264's RGB form.
#include "host/record/video/video_format.h"

#include <algorithm>
#include <cctype>
#include <thread>

namespace record {
namespace {

struct ContainerNames {
  VideoContainer container;
  const char* extension;
  const char* muxer;  // ffmpeg's name for it
  // Where the sound waits for the mux: one that keeps the codec's start as the final file will.
  const char* sound_extension;
  const char* sound_muxer;
};

constexpr ContainerNames kContainers[] = {
    {VideoContainer::kMp4, ".mp4", "mp4", ".mp4", "mp4"},
    {VideoContainer::kMatroska, ".mkv", "matroska", ".mkv", "matroska"},
    // Opus from WebM would come back moved by its encoder delay, from Ogg as it went in.
    {VideoContainer::kWebm, ".webm", "webm", ".ogg", "ogg"},
};

const ContainerNames& NamesOf(VideoContainer container) {
  for (const ContainerNames& names : kContainers) {
    if (names.container == container) return names;
  }
  return kContainers[0];
}

// The encoders' own thread counts oversubscribe a busy host and run slower than a few threads.
std::string EncoderThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::to_string(std::clamp(cores, 1u, 8u));
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> arguments = {"-hide_banner", "-nostdin", "-nostats", "-loglevel",
                                        "error"};
  for (const auto& part : parts) arguments.insert(arguments.end(), part.begin(), part.end());
  return arguments;
}

std::vector<std::string> Output(const char* muxer, const std::filesystem::path& path) {
  return {"-f", muxer, "-y", path.string()};
}

}  // namespace

std::optional<VideoContainer> ContainerForPath(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const ContainerNames& names : kContainers) {
    if (extension == names.extension) return names.container;
  }
  return std::nullopt;
}

std::string PictureFileName(VideoContainer container) {
  return std::string("picture") + NamesOf(container).extension;
}

std::string SoundFileName(VideoContainer container) {
  return std::string("sound") + NamesOf(container).sound_extension;
}

std::vector<std::string> PictureArguments(VideoContainer container, const PictureCoding& coding,
                                          const std::filesystem::path& picture) {
  const std::vector<std::string> input = {"-f", "matroska", "-i", "pipe:0", "-an"};
  // Each picture keeps its microsecond timestamp through the encoder, or lands on the grid of a
  // constant rate; MP4 keeps microseconds too, Matroska and WebM milliseconds.
  std::vector<std::string> timing;
  if (coding.frames_per_second > 0) {
    timing = {"-fps_mode", "cfr", "-r", std::to_string(coding.frames_per_second)};
  } else {
    timing = {"-fps_mode", "passthrough", "-enc_time_base", "1:1000000"};
    if (container == VideoContainer::kMp4)
      timing.insert(timing.end(), {"-video_track_timescale", "1000000"});
  }
  const std::vector<std::string> colours = {"-colorspace", "bt709", "-color_primaries", "bt709",
                                            "-color_trc",  "bt709", "-color_range",     "tv"};
  // The fastest settings: this flat, pixel-sharp content still makes small files with them.
  std::vector<std::string> codec;
  if (coding.lossless) {
    // H.264 on the RGB planes at quantiser 0: every byte of the picture comes back.
    codec = {"-c:v", "libx264rgb", "-preset", "ultrafast", "-qp", "0"};
  } else if (container == VideoContainer::kWebm) {
    codec = {"-c:v", "libvpx-vp9",    "-deadline", "realtime", "-cpu-used", "8",    "-row-mt",
             "1",    "-tile-columns", "1",         "-crf",     "24",        "-b:v", "0"};
  } else {
    codec = {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "18"};
  }
  // A key frame about every two seconds.
  codec.insert(codec.end(), {"-threads", EncoderThreads(), "-g", "120"});
  if (coding.lossless) {
    return Join({input, timing, codec, Output(NamesOf(container).muxer, picture)});
  }
  return Join({input, timing, colours, codec, Output(NamesOf(container).muxer, picture)});
}

std::vector<std::string> SoundArguments(VideoContainer container, int rate_hz,
                                        const std::filesystem::path& sound) {
  const std::vector<std::string> input = {
      "-f", "s16le", "-ar", std::to_string(rate_hz), "-ac", "1", "-i", "pipe:0", "-vn"};
  // AAC and Opus take 48 kHz, not the card's own rate. MP4 keeps AAC's encoder delay in an edit
  // list; Matroska cannot, and would move the whole timeline by it, so .mkv takes FLAC, which has
  // none (and loses nothing). Opus's delay is smaller; WebM moves both streams by it alike.
  std::vector<std::string> codec = {"-ar", "48000"};
  switch (container) {
    case VideoContainer::kMp4:
      codec.insert(codec.end(), {"-c:a", "aac", "-b:a", "192k"});
      break;
    case VideoContainer::kMatroska:
      codec.insert(codec.end(), {"-c:a", "flac"});
      break;
    case VideoContainer::kWebm:
      codec.insert(codec.end(), {"-c:a", "libopus", "-b:a", "128k"});
      break;
  }
  return Join({input, codec, Output(NamesOf(container).sound_muxer, sound)});
}

std::vector<std::string> MuxArguments(VideoContainer container, const PictureCoding& coding,
                                      const std::filesystem::path& picture,
                                      const std::filesystem::path& sound,
                                      const std::filesystem::path& output) {
  const std::vector<std::string> inputs = {
      "-i", picture.string(), "-i", sound.string(), "-map", "0:v:0", "-map", "1:a:0", "-c", "copy"};
  std::vector<std::string> layout;
  if (container == VideoContainer::kMp4) {
    layout = {"-movflags", "+faststart"};
    if (coding.frames_per_second == 0)
      layout.insert(layout.end(), {"-video_track_timescale", "1000000"});
  }
  return Join({inputs, layout, Output(NamesOf(container).muxer, output)});
}

}  // namespace record
