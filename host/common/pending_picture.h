// SPDX-License-Identifier: GPL-2.0-or-later
// The newest frame a host has not yet shown, and the rows changed since it last showed one: a
// host that shows only some of the machine's frames gathers the changed rows of those it passes
// over, so that it redoes only what changed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/core/observer.h"

namespace host {

class PendingPicture {
 public:
  // Takes a frame the machine has just finished; true when it changed anything since the
  // picture was last shown. The machine leaves a finished frame untouched until the one after it
  // is finished, so the frame is kept where it lies, without a copy.
  bool Take(const pc::Frame& frame);
  // Asks for the picture to be shown again, changed or not (a resized output).
  void MarkChanged() { changed_ = frame_ != nullptr; }
  // After the picture has been shown: nothing is pending until the next change.
  void MarkShown();

  const pc::Frame* frame() const { return frame_; }
  bool changed() const { return changed_; }
  // 1 for each row changed since the picture was last shown.
  std::span<const std::uint8_t> rows() const { return rows_; }

 private:
  const pc::Frame* frame_ = nullptr;
  bool changed_ = false;
  std::vector<std::uint8_t> rows_;
};

}  // namespace host
