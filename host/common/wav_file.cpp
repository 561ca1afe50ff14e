// RIFF/WAVE output, little-endian as the format requires.
#include "host/common/wav_file.h"

#include <algorithm>
#include <array>
#include <vector>

namespace audio {
namespace {

void PutLittleEndian(std::uint8_t* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::array<std::uint8_t, 44> Header(int rate_hz, std::uint64_t sample_count) {
  std::array<std::uint8_t, 44> header{};
  const auto data_bytes = static_cast<std::uint32_t>(sample_count * 2);
  std::copy_n("RIFF", 4, header.begin());
  PutLittleEndian(&header[4], 36 + data_bytes, 4);
  std::copy_n("WAVEfmt ", 8, header.begin() + 8);
  PutLittleEndian(&header[16], 16, 4);
  PutLittleEndian(&header[20], 1, 2);  // PCM
  PutLittleEndian(&header[22], 1, 2);  // mono
  PutLittleEndian(&header[24], static_cast<std::uint32_t>(rate_hz), 4);
  PutLittleEndian(&header[28], static_cast<std::uint32_t>(rate_hz) * 2, 4);
  PutLittleEndian(&header[32], 2, 2);
  PutLittleEndian(&header[34], 16, 2);
  std::copy_n("data", 4, header.begin() + 36);
  PutLittleEndian(&header[40], data_bytes, 4);
  return header;
}

}  // namespace

WavWriter::~WavWriter() {
  if (file_) std::fclose(file_);
}

bool WavWriter::Open(const std::string& path, int rate_hz, std::string* error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  path_ = path;
  rate_hz_ = rate_hz;
  const auto header = Header(rate_hz, 0);
  failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
  return !failed_;
}

void WavWriter::Append(std::span<const std::int16_t> samples) {
  if (!file_ || samples.empty()) return;
  bytes_.resize(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    PutLittleEndian(&bytes_[2 * i], static_cast<std::uint16_t>(samples[i]), 2);
  }
  failed_ |= std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size();
  sample_count_ += samples.size();
}

void WavWriter::AppendSilence(std::uint64_t count) {
  const std::vector<std::int16_t> silence(4096, 0);
  while (count > 0) {
    const std::size_t chunk =
        count < silence.size() ? static_cast<std::size_t>(count) : silence.size();
    Append(std::span(silence.data(), chunk));
    count -= chunk;
  }
}

bool WavWriter::Close(std::string* error) {
  if (!file_) return true;
  const auto header = Header(rate_hz_, sample_count_);
  failed_ |= std::fseek(file_, 0, SEEK_SET) != 0;
  failed_ |= std::fwrite(header.data(), 1, header.size(), file_) != header.size();
  failed_ |= std::fclose(file_) != 0;
  file_ = nullptr;
  if (failed_ && error) *error = "cannot write " + path_;
  return !failed_;
}

}  // namespace audio
