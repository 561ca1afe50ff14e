// SPDX-License-Identifier: GPL-2.0-or-later
// Hands AdPlug's loaders a module that lies in memory, under any name, as if it were a file:
// nothing is read from or written to the host's disk. The bytes stay their owner's.
#pragma once

#include <adplug/fprovide.h>

#include <cstdint>
#include <span>
#include <string>

namespace pc {

class MemoryFileProvider : public CFileProvider {
 public:
  explicit MemoryFileProvider(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

  binistream* open(std::string name) const override;
  void close(binistream* stream) const override;

 private:
  std::span<std::uint8_t> bytes_;  // the stream class takes a non-const buffer
};

}  // namespace pc
