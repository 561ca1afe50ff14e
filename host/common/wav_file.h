// SPDX-License-Identifier: GPL-2.0-or-later
// Writes 16-bit mono PCM WAV files incrementally; the header's sizes are filled in at Close. A
// file that passes the 4 GiB a RIFF header can count becomes RF64 (EBU Tech 3306): the header
// keeps room for its ds64 chunk from the start, as a JUNK chunk that every reader skips. A file
// whose writing fails (a full disk) is closed as a shorter WAV of the samples it took whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/common/output_file.h"

namespace audio {

class WavWriter {
 public:
  // `largest_riff_bytes`: the most a RIFF size field may say; smaller only in tests.
  explicit WavWriter(std::uint64_t largest_riff_bytes = 0xFFFFFFFF)
      : largest_riff_bytes_(largest_riff_bytes) {}
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Open(const std::string& path, int rate_hz, std::string* error);
  void Append(std::span<const std::int16_t> samples);
  void AppendSilence(std::uint64_t count);
  std::uint64_t sample_count() const { return sample_count_; }
  // True once a write failed: nothing more is taken.
  bool failed() const { return file_.failed(); }
  // Finishes the header (RIFF, or RF64 when the file is too large for it); false, with the
  // reason, if anything could not be written. After a failure the file holds the samples that
  // went in whole, its header counting them, or is removed when even its header could not be
  // written.
  bool Close(std::string* error);
  // Closes and removes the file, which is then not wanted.
  void Discard() { file_.Remove(); }

 private:
  std::uint64_t largest_riff_bytes_;
  host::OutputFile file_;
  int rate_hz_ = 0;
  std::uint64_t sample_count_ = 0;
  std::vector<std::uint8_t> bytes_;  // little-endian samples on their way out, kept for reuse
};

}  // namespace audio
