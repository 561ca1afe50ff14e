// SPDX-License-Identifier: GPL-2.0-or-later
// The contact sheet of a run: the frame on display every N seconds of machine time (at 0, N,
// 2N, ... up to the end), each as a small 4:3 thumbnail labelled with its time, in a grid, as PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/record/contact_sheet/contact_sheet_font.h"
#include "host/record/staging/staged_files.h"
#include "pc/core/observer.h"

namespace record {

struct SheetOptions {
  std::filesystem::path path;  // empty: no sheet
  pc::Picoseconds every_ps = 2 * pc::kPicosecondsPerSecond;
  bool every_given = false;
};

// The grid: thumbnails with their labels below, kSheetGap apart and from the edges.
inline constexpr int kThumbnailWidth = 240;
inline constexpr int kThumbnailHeight = 180;
inline constexpr int kSheetColumns = 6;
inline constexpr int kSheetGap = 8;
inline constexpr int kSheetLabelScale = 3;
inline constexpr int kSheetLabelGap = 4;  // between a thumbnail and its label
inline constexpr int kSheetCellWidth = kThumbnailWidth + kSheetGap;
inline constexpr int kSheetCellHeight =
    kThumbnailHeight + kSheetLabelGap + kLabelGlyphHeight * kSheetLabelScale + kSheetGap;
// Bounds the sheet's memory and size: --sheet-every is checked against the run's limit.
inline constexpr std::uint64_t kMostThumbnails = 1000;

// The most bytes a sheet of `thumbnails` takes as a PNG: its raw pixels and libpng's share, for
// deflate never grows them by much.
std::uint64_t SheetBytesBound(std::uint64_t thumbnails);

class ContactSheet {
 public:
  explicit ContactSheet(SheetOptions options);

  // Reserves the file's place, so that a folder that cannot take it is found before the run.
  bool Start(std::string* error);
  void OnFrame(const pc::Frame& frame);
  // Takes the moments up to `end_ps` (inclusive) and writes the sheet.
  bool Finish(pc::Picoseconds end_ps, std::string* error);

  // The most the sheet of the moments taken so far takes as a file.
  std::uint64_t BytesBound() const { return SheetBytesBound(thumbnails_.size()); }
  std::filesystem::path folder() const { return output_.staging_path().parent_path(); }

  // A moment's label: whole seconds as "12s", others with up to three decimals, as "2.5s".
  static std::string Label(pc::Picoseconds time_ps);

 private:
  struct Thumbnail {
    pc::Picoseconds time_ps = 0;
    std::vector<std::uint8_t> rgb;  // empty when no frame had been shown yet
  };

  pc::Picoseconds NextMomentTime() const;
  // Gives every moment before `time_ps` the frame that was on display at it.
  void TakeMomentsBefore(pc::Picoseconds time_ps);
  std::vector<std::uint8_t> Compose(int* width, int* height) const;

  SheetOptions options_;
  StagedFile output_;
  std::vector<Thumbnail> thumbnails_;
  // The thumbnail of the last frame that may still be on display at the next moment; frames are
  // only scaled when the next moment is near.
  std::vector<std::uint8_t> candidate_;
  pc::Picoseconds last_frame_ps_ = -1;
};

}  // namespace record
