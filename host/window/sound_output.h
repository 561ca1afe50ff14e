// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's sound on the host's default sound device: resampled from the card's rate to the
// rate the device offers, and queued about 40 ms ahead of the device. The resampling ratio is
// trimmed by as little as holding that queue needs, so that the device's clock and the wall
// clock, which drives machine time, cannot drift apart.
#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

typedef struct SRC_STATE_tag SRC_STATE;

namespace window {

class SoundOutput {
 public:
  SoundOutput() = default;
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Opens the default device for mono samples at `source_rate_hz`; false with `error` set when
  // there is no device to play on. SDL's audio subsystem must be initialised.
  bool Open(int source_rate_hz, std::string* error);

  // Machine samples, in time order; they are held until Flush.
  void Append(std::span<const std::int16_t> samples);
  // Resamples what is held and queues it on the device.
  void Flush();
  // After a stall of the host: drops what is queued and starts again with the usual lead.
  void Restart();
  // Paused, the device plays nothing and keeps what is queued for when it goes on.
  void SetPaused(bool paused);
  // Muted, silence is queued in the sound's place, at the same pace.
  void SetMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }

 private:
  double QueuedMs() const;
  void QueueSilenceUpTo(double target_ms);

  SDL_AudioDeviceID device_ = 0;
  SRC_STATE* resampler_ = nullptr;
  int device_rate_hz_ = 0;
  double base_ratio_ = 1.0;
  double smoothed_queue_ms_ = 0.0;
  bool muted_ = false;
  std::vector<float> input_;
  std::vector<float> output_;
  std::vector<std::int16_t> device_samples_;
};

}  // namespace window
