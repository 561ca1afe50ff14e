// SPDX-License-Identifier: GPL-2.0-or-later
// Changed rows gathered over frames; a change of size makes every row changed.
#include "host/common/pending_picture.h"

#include <algorithm>

namespace host {

bool PendingPicture::Take(const pc::Frame& frame) {
  const pc::Frame* previous = frame_;
  frame_ = &frame;
  const auto height = static_cast<std::size_t>(std::max(frame.height, 0));
  // This reads the earlier frame through the kept pointer, so that frame must still exist when the
  // next one is taken.
  const bool same_size =
      previous != nullptr && previous->width == frame.width && previous->height == frame.height;
  const bool rows_known =
      same_size && frame.rows_changed.size() == height && rows_.size() == height;
  if (!rows_known) rows_.assign(height, 1);
  bool any_changed = !rows_known;
  // Marks are only added here: a row changed in one frame and not in the next stays 1 until
  // MarkShown.
  for (std::size_t row = 0; row < height && rows_known; ++row) {
    if (frame.rows_changed[row] == 0) continue;
    rows_[row] = 1;
    any_changed = true;
  }
  if (any_changed) changed_ = true;
  // Speaks of this frame alone; `changed_` may still be true from an earlier one.
  return any_changed;
}

void PendingPicture::MarkShown() {
  std::fill(rows_.begin(), rows_.end(), std::uint8_t{0});
  changed_ = false;
}

}  // namespace host
