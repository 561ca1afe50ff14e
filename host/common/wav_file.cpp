// SPDX-License-Identifier: GPL-2.0-or-later
// RIFF/WAVE output, little-endian as the format requires.
#include "host/common/wav_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace audio {
namespace {

// Samples stream out behind an 80-byte header that Open writes for zero samples and Close writes
// again, over the same bytes, with the real count. Append turns samples into bytes and counts
// them, and silence goes through it too. Once a write has failed nothing more is taken, and Close
// counts what reached the file instead of what was appended.
void PutLittleEndian(std::uint8_t* at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// RIFF, WAVE, a JUNK (or ds64) chunk of 28 bytes, fmt, data.
constexpr std::size_t kHeaderBytes = 12 + 36 + 24 + 8;
// Stands in the 32-bit size fields of an RF64 file; the real sizes are then in its ds64 chunk.
constexpr std::uint64_t kUnknown32 = 0xFFFFFFFF;

std::array<std::uint8_t, kHeaderBytes> Header(int rate_hz, std::uint64_t sample_count,
                                              std::uint64_t largest_riff_bytes) {
  std::array<std::uint8_t, kHeaderBytes> header{};
  const std::uint64_t data_bytes = sample_count * 2;
  // The RIFF size leaves out its own tag and size field, 8 bytes: 49,716 samples are 99,432 data
  // bytes and give 99,504.
  const std::uint64_t riff_bytes = kHeaderBytes - 8 + data_bytes;
  const bool rf64 = riff_bytes > largest_riff_bytes;
  std::uint8_t* at = header.data();
  std::copy_n(rf64 ? "RF64" : "RIFF", 4, at);
  PutLittleEndian(at + 4, rf64 ? kUnknown32 : riff_bytes, 4);
  std::copy_n("WAVE", 4, at + 8);
  at += 12;
  std::copy_n(rf64 ? "ds64" : "JUNK", 4, at);
  // The ds64 fields take 8 + 8 + 8 + 4 = 28 bytes. JUNK claims the same length, so the samples
  // start at byte 80 in either form and Close can switch forms without moving them.
  PutLittleEndian(at + 4, 28, 4);
  if (rf64) {
    PutLittleEndian(at + 8, riff_bytes, 8);
    PutLittleEndian(at + 16, data_bytes, 8);
    PutLittleEndian(at + 24, sample_count, 8);  // frames: one sample each
    PutLittleEndian(at + 32, 0, 4);             // no table
  }
  at += 36;
  std::copy_n("fmt ", 4, at);
  PutLittleEndian(at + 4, 16, 4);
  PutLittleEndian(at + 8, 1, 2);   // PCM
  PutLittleEndian(at + 10, 1, 2);  // mono
  PutLittleEndian(at + 12, static_cast<std::uint32_t>(rate_hz), 4);
  PutLittleEndian(at + 16, static_cast<std::uint32_t>(rate_hz) * 2, 4);
  PutLittleEndian(at + 20, 2, 2);
  PutLittleEndian(at + 22, 16, 2);
  at += 24;
  std::copy_n("data", 4, at);
  PutLittleEndian(at + 4, rf64 ? kUnknown32 : data_bytes, 4);
  return header;
}

}  // namespace

bool WavWriter::Open(const std::string& path, int rate_hz, std::string* error) {
  if (!file_.Open(path, error)) return false;
  rate_hz_ = rate_hz;
  const auto header = Header(rate_hz, 0, largest_riff_bytes_);
  file_.Append(header);
  // Flushed at once so that a header that cannot be written fails Open, not a later Append.
  if (!file_.Flush()) {
    if (error) *error = file_.FailureMessage();
    file_.Remove();
    return false;
  }
  return true;
}

void WavWriter::Append(std::span<const std::int16_t> samples) {
  if (!file_.is_open() || failed() || samples.empty()) return;
  bytes_.resize(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE and goes out as FE FF.
    PutLittleEndian(&bytes_[2 * i], static_cast<std::uint16_t>(samples[i]), 2);
  }
  file_.Append(bytes_);
  sample_count_ += samples.size();
}

void WavWriter::AppendSilence(std::uint64_t count) {
  // Silence goes out in blocks, so a long stretch needs no buffer of its own length: 10,000
  // samples are 4096, 4096 and 1808.
  const std::vector<std::int16_t> silence(4096, 0);
  while (count > 0 && !failed()) {
    const std::size_t chunk =
        count < silence.size() ? static_cast<std::size_t>(count) : silence.size();
    Append(std::span(silence.data(), chunk));
    count -= chunk;
  }
}

bool WavWriter::Close(std::string* error) {
  if (!file_.is_open()) return true;
  // Bytes still buffered must go out before failed() is asked, or a full disk would show only
  // after the good path was chosen.
  file_.Flush();
  if (failed()) {
    std::string reason = file_.FailureMessage();
    // The samples the file took whole, counted by its header, or no file at all.
    const std::uint64_t whole = file_.whole_bytes();
    // Halving drops a sample cut in two: 1081 whole bytes less the 80 of the header are 1001,
    // which count as 500 samples.
    const std::uint64_t kept = whole >= kHeaderBytes ? (whole - kHeaderBytes) / 2 : 0;
    if (whole >= kHeaderBytes && file_.WriteAt(0, Header(rate_hz_, kept, largest_riff_bytes_))) {
      file_.Close(nullptr);
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(kept) / rate_hz_);
      reason += std::string(" (kept as a WAV of its first ") + seconds + " s)";
    } else {
      reason += file_.Remove() ? " (removed)" : " (emptied)";
    }
    if (error) *error = reason;
    return false;
  }
  // RIFF or RF64 is settled only here, when the final sample count is known.
  const auto header = Header(rate_hz_, sample_count_, largest_riff_bytes_);
  if (!file_.WriteAt(0, header) || !file_.Close(error)) {
    if (error) *error = file_.FailureMessage() + (file_.Remove() ? " (removed)" : " (emptied)");
    return false;
  }
  return true;
}

}  // namespace audio
