// SPDX-License-Identifier: GPL-2.0-or-later
// Picking the frames of the sheet's moments, and laying out and labelling the grid.
#include "host/record/contact_sheet/contact_sheet.h"

#include <algorithm>
#include <cstdio>

#include "host/common/png_file.h"
#include "host/record/picture/frame_scaling.h"

namespace record {
namespace {

// Gathers a thumbnail for each multiple of the interval and writes them as one labelled PNG grid.
// Start reserves the output, OnFrame then takes the frames in time order, and Finish settles the
// remaining moments, composes the grid and commits it. The count of thumbnails doubles as the
// clock that fixes the next moment. A moment is settled only when a later frame or the end of the
// run arrives, and until then candidate_ holds the picture it would get.
constexpr std::size_t kThumbnailBytes = std::size_t{kThumbnailWidth} * kThumbnailHeight * 3;
// A frame is scaled when the next moment is nearer than this or than two frame intervals.
constexpr pc::Picoseconds kNearMoment = pc::Milliseconds(100);
constexpr std::uint8_t kBackground = 0x20;
constexpr std::uint32_t kLabelColour = 0xE0E0E0;

}  // namespace

ContactSheet::ContactSheet(SheetOptions options) : options_(std::move(options)) {}

bool ContactSheet::Start(std::string* error) {
  std::string reason;
  if (!output_.Create(options_.path, &reason)) {
    *error = "cannot make the contact sheet: " + reason;
    return false;
  }
  return true;
}

std::string ContactSheet::Label(pc::Picoseconds time_ps) {
  const auto milliseconds =
      (time_ps + pc::kPicosecondsPerMillisecond / 2) / pc::kPicosecondsPerMillisecond;
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(milliseconds / 1000),
                static_cast<long long>(milliseconds % 1000));
  std::string label = text;
  // The three decimals always put a point before the zeros, so stripping cannot reach the whole
  // seconds: "10.000" becomes "10." and then "10", while "2.500" becomes "2.5".
  label.erase(label.find_last_not_of('0') + 1);
  if (label.back() == '.') label.pop_back();
  return label + "s";
}

pc::Picoseconds ContactSheet::NextMomentTime() const {
  // Multiplying instead of adding up keeps the list and the clock in step: with three thumbnails
  // taken at 2 s apart, the next moment is 6 s.
  return static_cast<pc::Picoseconds>(thumbnails_.size()) * options_.every_ps;
}

void ContactSheet::TakeMomentsBefore(pc::Picoseconds time_ps) {
  while (NextMomentTime() < time_ps) thumbnails_.push_back({NextMomentTime(), candidate_});
}

void ContactSheet::OnFrame(const pc::Frame& frame) {
  // Has to run before candidate_ is overwritten, as the earlier moments belong to the previous
  // picture. A moment at exactly this frame's time is left open and can still get this frame.
  TakeMomentsBefore(frame.time_ps);
  const pc::Picoseconds interval_ps = last_frame_ps_ < 0 ? 0 : frame.time_ps - last_frame_ps_;
  last_frame_ps_ = frame.time_ps;
  // With frames 70 ms apart the reach is 140 ms; at 14 ms apart the fixed 100 ms is larger and
  // applies.
  if (NextMomentTime() - frame.time_ps < std::max(kNearMoment, 2 * interval_ps)) {
    candidate_.resize(kThumbnailBytes);
    ScaleBox(frame, kThumbnailWidth, kThumbnailHeight, candidate_);
  }
}

std::uint64_t SheetBytesBound(std::uint64_t thumbnails) {
  // Counts at least one cell, like Compose, so that columns is never zero in the division. Both
  // must follow the same grid arithmetic for the bound to hold.
  const std::uint64_t count = std::max<std::uint64_t>(thumbnails, 1);
  const std::uint64_t columns = std::min<std::uint64_t>(count, kSheetColumns);
  const std::uint64_t rows = (count + columns - 1) / columns;
  const std::uint64_t width = kSheetGap + columns * kSheetCellWidth;
  const std::uint64_t height = kSheetGap + rows * kSheetCellHeight;
  const std::uint64_t raw = height * (width * 3 + 1);  // a filter byte begins each row
  return raw + raw / 100 + 64 * 1024;
}

std::vector<std::uint8_t> ContactSheet::Compose(int* width, int* height) const {
  const int count = static_cast<int>(thumbnails_.size());
  const int columns = std::clamp(count, 1, kSheetColumns);
  // Rounds up: 7 thumbnails in 6 columns give 12 / 6 = 2 rows.
  const int rows = std::max(1, (count + columns - 1) / columns);
  *width = kSheetGap + columns * kSheetCellWidth;
  *height = kSheetGap + rows * kSheetCellHeight;
  std::vector<std::uint8_t> sheet(static_cast<std::size_t>(*width) * *height * 3, kBackground);
  for (int i = 0; i < count; ++i) {
    const Thumbnail& thumbnail = thumbnails_[i];
    // Thumbnail 7 falls in column 1 of row 1, so its left edge is 8 + 248 = 256 and its top is 8 +
    // 207 = 215.
    const int left = kSheetGap + (i % columns) * kSheetCellWidth;
    const int top = kSheetGap + (i / columns) * kSheetCellHeight;
    for (int y = 0; y < kThumbnailHeight; ++y) {
      std::uint8_t* out = sheet.data() + (static_cast<std::size_t>(top + y) * *width + left) * 3;
      if (thumbnail.rgb.empty()) {
        std::fill_n(out, kThumbnailWidth * 3, 0);  // nothing on display yet
      } else {
        std::copy_n(thumbnail.rgb.data() + static_cast<std::size_t>(y) * kThumbnailWidth * 3,
                    kThumbnailWidth * 3, out);
      }
    }
    DrawLabel(Label(thumbnail.time_ps), left, top + kThumbnailHeight + kSheetLabelGap,
              kSheetLabelScale, kLabelColour, sheet, *width);
  }
  return sheet;
}

bool ContactSheet::Finish(pc::Picoseconds end_ps, std::string* error) {
  // The comparison inside is strict, so one picosecond more includes a moment exactly at the end:
  // 10 s at an interval of 2 s gives six thumbnails, 0 to 10.
  TakeMomentsBefore(end_ps + 1);
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t> sheet = Compose(&width, &height);
  std::string reason;
  if (!image::WriteRgbPng(output_.staging_path().string(), width, height, sheet, &reason)) {
    // Named as the user knows it, not by its staging name; nothing is left under either.
    const std::string staged = output_.staging_path().string();
    if (const auto at = reason.find(staged); at != std::string::npos)
      reason.replace(at, staged.size(), options_.path.string());
    *error = reason;
    return false;
  }
  if (!output_.Commit(&reason)) {
    *error = "cannot make the contact sheet: " + reason;
    return false;
  }
  return true;
}

}  // namespace record
