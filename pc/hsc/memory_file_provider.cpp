// SPDX-License-Identifier: GPL-2.0-or-later
// Streams over a byte buffer for AdPlug's loaders.
#include "pc/hsc/memory_file_provider.h"

#include <binstr.h>

namespace pc {

binistream* MemoryFileProvider::open(std::string /*name*/) const {
  return new binisstream(bytes_.data(), bytes_.size());
}

void MemoryFileProvider::close(binistream* stream) const {
  delete stream;
}

}  // namespace pc
