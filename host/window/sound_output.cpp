// SPDX-License-Identifier: GPL-2.0-or-later
// Sound through SDL's queued audio and libsamplerate's band-limited resampler, whose ratio can be
// moved smoothly from one block to the next.
#include "host/window/sound_output.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace window {
namespace {

constexpr double kTargetQueueMs = 35.0;  // plus the device's own buffer: about 40 ms in all
constexpr double kLowQueueMs = 8.0;      // below this the device is about to run dry
constexpr double kHighQueueMs = 150.0;   // above this the sound lags the picture noticeably
// The largest trim of the ratio. A sound card's clock is off by hundredths of a percent, and the
// trim stays as small; the room up to 2 % is for devices that only keep time by sleeping (SDL's
// dummy and disk drivers), which would otherwise run dry every second.
constexpr double kMaxTrim = 0.02;
// The device's own buffer: 10 ms, which with the queue makes the 40 ms.
constexpr int kDeviceBufferMs = 10;

}  // namespace

SoundOutput::~SoundOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (resampler_ != nullptr) src_delete(resampler_);
}

bool SoundOutput::Open(int source_rate_hz, std::string* error) {
  SDL_AudioSpec wanted{};
  wanted.freq = 48'000;
  SDL_AudioSpec preferred{};
  char* name = nullptr;
  if (SDL_GetDefaultAudioInfo(&name, &preferred, 0) == 0 && preferred.freq > 0)
    wanted.freq = preferred.freq;
  SDL_free(name);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = static_cast<Uint16>(wanted.freq * kDeviceBufferMs / 1000);
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    *error = SDL_GetError();
    return false;
  }
  int src_error = 0;
  resampler_ = src_new(SRC_SINC_FASTEST, 1, &src_error);
  if (resampler_ == nullptr) {
    *error = std::string("resampler: ") + src_strerror(src_error);
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    return false;
  }
  device_rate_hz_ = obtained.freq;
  base_ratio_ = static_cast<double>(device_rate_hz_) / source_rate_hz;
  Restart();
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SoundOutput::Append(std::span<const std::int16_t> samples) {
  if (device_ == 0) return;
  const std::size_t start = input_.size();
  input_.resize(start + samples.size());
  src_short_to_float_array(samples.data(), input_.data() + start, static_cast<int>(samples.size()));
}

double SoundOutput::QueuedMs() const {
  const double frames = SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t);
  return frames * 1000.0 / device_rate_hz_;
}

void SoundOutput::QueueSilenceUpTo(double target_ms) {
  const double missing_ms = target_ms - QueuedMs();
  if (missing_ms <= 0) return;
  device_samples_.assign(static_cast<std::size_t>(missing_ms * device_rate_hz_ / 1000.0), 0);
  SDL_QueueAudio(device_, device_samples_.data(),
                 static_cast<Uint32>(device_samples_.size() * sizeof(std::int16_t)));
}

void SoundOutput::Restart() {
  if (device_ == 0) return;
  SDL_ClearQueuedAudio(device_);
  src_reset(resampler_);
  input_.clear();
  QueueSilenceUpTo(kTargetQueueMs);
  smoothed_queue_ms_ = kTargetQueueMs;
}

void SoundOutput::SetPaused(bool paused) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SoundOutput::Flush() {
  if (device_ == 0) return;
  const double queued_ms = QueuedMs();
  if (queued_ms > kHighQueueMs) {
    Restart();
    return;
  }
  if (queued_ms < kLowQueueMs) QueueSilenceUpTo(kTargetQueueMs);
  // The queue level saws with each block the device takes; follow its mean over about 0.1 s.
  smoothed_queue_ms_ += (QueuedMs() - smoothed_queue_ms_) * 0.02;
  if (input_.empty()) return;

  const double trim = std::clamp((kTargetQueueMs - smoothed_queue_ms_) / kTargetQueueMs * kMaxTrim,
                                 -kMaxTrim, kMaxTrim);
  const double ratio = base_ratio_ * (1.0 + trim);
  output_.resize(static_cast<std::size_t>(std::ceil(input_.size() * ratio * 1.02)) + 64);
  SRC_DATA data{};
  data.data_in = input_.data();
  data.input_frames = static_cast<long>(input_.size());
  data.src_ratio = ratio;
  long produced = 0;
  while (data.input_frames > 0) {
    data.data_out = output_.data() + produced;
    data.output_frames = static_cast<long>(output_.size()) - produced;
    if (data.output_frames <= 0) {
      output_.resize(output_.size() * 2);
      continue;
    }
    if (src_process(resampler_, &data) != 0) break;
    produced += data.output_frames_gen;
    data.data_in += data.input_frames_used;
    data.input_frames -= data.input_frames_used;
    if (data.input_frames_used == 0 && data.output_frames_gen == 0) break;
  }
  input_.clear();
  if (produced == 0) return;
  device_samples_.resize(static_cast<std::size_t>(produced));
  if (muted_) {
    // The resampler has still taken the sound, so that it goes on smoothly when unmuted.
    std::fill(device_samples_.begin(), device_samples_.end(), std::int16_t{0});
  } else {
    src_float_to_short_array(output_.data(), device_samples_.data(), static_cast<int>(produced));
  }
  SDL_QueueAudio(device_, device_samples_.data(),
                 static_cast<Uint32>(device_samples_.size() * sizeof(std::int16_t)));
}

}  // namespace window
