// SPDX-License-Identifier: GPL-2.0-or-later
// A routine that hands out heap memory, for the globals check's own test: the check must name
// the allocator it calls.
#include <memory>

std::unique_ptr<int> AllocatingRoutine(int value) {
  return std::make_unique<int>(value);
}
