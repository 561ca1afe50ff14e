// SPDX-License-Identifier: GPL-2.0-or-later
// The one way a checkpoint's bytes are refused.
#include "pc/core/machine_state.h"

#include <stdexcept>

namespace pc {

void StateSerializer::Fail(const char* what) {
  throw std::runtime_error(std::string("machine state: ") + what);
}

}  // namespace pc
