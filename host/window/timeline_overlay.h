// SPDX-License-Identifier: GPL-2.0-or-later
// The small timeline drawn over the bottom of the picture while the viewer moves through the run:
// the run's parts as far as it has got, each in its colour, a mark where it stands, and the time
// and the part in the program's own characters, over the picture darkened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/common/host_session.h"
#include "host/common/picture_placement.h"
#include "host/common/sharp_scaler.h"
#include "pc/core/time.h"

namespace window {

struct TimelineView {
  pc::Picoseconds now_ps = 0;
  pc::Picoseconds furthest_ps = 0;        // the bar's right end is the later of this and now
  std::vector<host::RunPartStart> parts;  // in order, the first at 0
  bool operator==(const TimelineView&) const = default;
};

// The part `view` stands in (the last that started at or before now).
host::RunPart PartAt(const TimelineView& view);

// Draws `view` into the band at the bottom of a picture of place.width x place.height pixels
// (0x00RRGGBB, rows `stride` apart); returns the rows drawn.
host::RowSpan DrawTimeline(const TimelineView& view, std::uint32_t* pixels, std::ptrdiff_t stride,
                           int width, int height);

}  // namespace window
