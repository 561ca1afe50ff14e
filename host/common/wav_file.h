// Writes 16-bit mono PCM WAV files incrementally; the header's sizes are filled in at Close.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace audio {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Open(const std::string& path, int rate_hz, std::string* error);
  void Append(std::span<const std::int16_t> samples);
  void AppendSilence(std::uint64_t count);
  std::uint64_t sample_count() const { return sample_count_; }
  // Finishes the header; false if anything could not be written.
  bool Close(std::string* error);

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  int rate_hz_ = 0;
  std::uint64_t sample_count_ = 0;
  bool failed_ = false;
  std::vector<std::uint8_t> bytes_;  // little-endian samples on their way out, kept for reuse
};

}  // namespace audio
