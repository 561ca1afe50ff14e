// SPDX-License-Identifier: GPL-2.0-or-later
// Frames at their own times (or onto a constant rate's grid) into the picture encoder's pipe,
// samples into the sound encoder's; the mux and the rename at the end.
#include "host/record/video/video_encoding.h"

#include <algorithm>

#include "host/record/video/raw_picture_stream.h"
#include "pc/adlib/opl_timing.h"

namespace record {
namespace {

// Sound goes to its encoder in pieces of this size, not in the card's small blocks.
constexpr std::size_t kSoundBytesPerWrite = 64 * 1024;
// Frames the machine may run ahead of the picture's thread.
constexpr std::size_t kQueuedFrames = 4;

std::string Failed(const std::string& reason) {
  return "cannot make the video: " + reason;
}

}  // namespace

VideoEncoding::VideoEncoding(VideoOptions options, std::optional<pc::Picoseconds> expected_total_ps)
    : options_(std::move(options)),
      container_(ContainerForPath(options_.path).value_or(VideoContainer::kMatroska)),
      frames_(kQueuedFrames),
      picture_(options_.width, options_.height,
               options_.lossless ? RawPictureFormat::kBgr0 : RawPictureFormat::kI420),
      progress_(expected_total_ps, stderr) {}

pc::Picoseconds VideoEncoding::OutputFrameTime(std::uint64_t k, int frames_per_second) {
  return pc::EventTime(static_cast<std::int64_t>(k), 1, frames_per_second);
}

bool VideoEncoding::Start(std::string* error) {
  std::string reason;
  if (!scratch_.Create(&reason) || !output_.Create(options_.path, &reason)) {
    *error = Failed(reason);
    return false;
  }
  FfmpegLaunch picture;
  PictureCoding coding;
  coding.frames_per_second = options_.frames_per_second;
  coding.lossless = options_.lossless;
  picture.arguments =
      PictureArguments(container_, coding, scratch_.path() / PictureFileName(container_));
  picture.feed_standard_input = true;
  FfmpegLaunch sound;
  sound.arguments = SoundArguments(container_, static_cast<int>(pc::kOplSampleRateHz),
                                   scratch_.path() / SoundFileName(container_));
  sound.feed_standard_input = true;
  if (!picture_encoder_.Start(picture, &reason) || !sound_encoder_.Start(sound, &reason)) {
    *error = Failed(reason);
    return false;
  }
  sound_bytes_.reserve(kSoundBytesPerWrite + 8192);
  space_.emplace(scratch_.path(), output_.staging_path().parent_path());
  picture_thread_ = std::thread([this] { ScaleAndSend(); });
  return true;
}

VideoEncoding::~VideoEncoding() {
  StopScaling();
}

void VideoEncoding::StopScaling() {
  frames_.Close();
  if (picture_thread_.joinable()) picture_thread_.join();
}

void VideoEncoding::ScaleAndSend() {
  const std::vector<std::uint8_t> header =
      RawPictureStreamHeader(options_.width, options_.height,
                             options_.lossless ? RawPictureFormat::kBgr0 : RawPictureFormat::kI420);
  if (!picture_encoder_.Write(header)) picture_failed_ = true;
  const bool constant_rate = options_.frames_per_second > 0;
  if (!constant_rate) Send(0);  // nothing on display yet
  while (const pc::Frame* frame = frames_.Pop()) {
    // At a constant rate, output frames before this frame's end still show the one before it.
    if (constant_rate) EmitBefore(frame->time_ps);
    if (picture_failed_) continue;
    picture_.Show(*frame);
    if (!constant_rate) Send(frame->time_ps);
  }
}

void VideoEncoding::Send(pc::Picoseconds time_ps) {
  if (picture_failed_) return;
  // Timestamps in microseconds, each after the one before.
  const std::int64_t time_us =
      std::max(time_ps / pc::kPicosecondsPerMicrosecond, last_sent_us_ + 1);
  last_sent_us_ = time_us;
  const std::span<const std::uint8_t> bytes = picture_.bytes();
  if (!picture_encoder_.Write(RawPictureHeader(time_us, bytes.size())) ||
      !picture_encoder_.Write(bytes)) {
    picture_failed_ = true;  // Finish reports why
    return;
  }
  progress_.Update(time_ps);
}

void VideoEncoding::EmitBefore(pc::Picoseconds time_ps) {
  const int rate = options_.frames_per_second;
  while (!picture_failed_ && OutputFrameTime(next_output_frame_, rate) < time_ps) {
    Send(OutputFrameTime(next_output_frame_, rate));
    ++next_output_frame_;
  }
}

void VideoEncoding::OnFrame(const pc::Frame& frame) {
  frames_.Push(frame);
}

void VideoEncoding::OnSamples(std::span<const std::int16_t> samples) {
  for (const std::int16_t sample : samples) {
    const auto bits = static_cast<std::uint16_t>(sample);
    sound_bytes_.push_back(static_cast<std::uint8_t>(bits));
    sound_bytes_.push_back(static_cast<std::uint8_t>(bits >> 8));
  }
  samples_ += samples.size();
  if (sound_bytes_.size() >= kSoundBytesPerWrite) SendSound();
}

void VideoEncoding::SendSound() {
  if (!sound_failed_ && !sound_encoder_.Write(sound_bytes_)) sound_failed_ = true;
  sound_bytes_.clear();
}

bool VideoEncoding::Finish(pc::Picoseconds end_ps, std::string* error) {
  StopScaling();
  if (options_.frames_per_second > 0) EmitBefore(end_ps);
  // The sound covers the whole run, as the recorder's WAV does: silence where no card played.
  const auto expected = static_cast<std::uint64_t>(
      static_cast<pc::WideInteger>(end_ps) * pc::kOplSampleRateHz / pc::kPicosecondsPerSecond);
  const std::vector<std::int16_t> silence(4096, 0);
  while (samples_ < expected) {
    OnSamples(
        std::span(silence).first(std::min<std::uint64_t>(silence.size(), expected - samples_)));
  }
  SendSound();

  std::string reason;
  for (auto [encoder, failed] : {std::pair{&picture_encoder_, picture_failed_.load()},
                                 std::pair{&sound_encoder_, sound_failed_}}) {
    const bool finished = encoder->Finish(&reason);
    if (finished && failed) reason = "ffmpeg stopped taking its input before the end";
    if (!finished || failed) {
      progress_.Finish(end_ps, ", failed");
      *error = Failed(reason);
      return false;
    }
  }
  progress_.Finish(end_ps, "");
  FfmpegLaunch mux;
  PictureCoding coding;
  coding.frames_per_second = options_.frames_per_second;
  coding.lossless = options_.lossless;
  mux.arguments = MuxArguments(container_, coding, scratch_.path() / PictureFileName(container_),
                               scratch_.path() / SoundFileName(container_), output_.staging_path());
  if (!RunFfmpeg(mux, &reason) || !output_.Commit(&reason)) {
    // The file is named as the user knows it, not by its staging name; nothing is left under
    // either.
    const std::string staged = output_.staging_path().string();
    for (auto at = reason.find(staged); at != std::string::npos; at = reason.find(staged, at))
      reason.replace(at, staged.size(), options_.path.string());
    *error = Failed(reason);
    return false;
  }
  return true;
}

}  // namespace record
