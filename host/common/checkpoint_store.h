// SPDX-License-Identifier: GPL-2.0-or-later
// The checkpoints of a run, as 4 KiB pages: a page equal byte for byte to the same page of the
// checkpoint before is shared, not copied, so that a checkpoint costs only what changed. Within a
// budget: when a new checkpoint passes it, every other old checkpoint goes and the spacing of new
// ones doubles, so that a run of any length stays within it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "pc/core/machine_state.h"
#include "pc/core/time.h"

namespace host {

class CheckpointStore {
 public:
  static constexpr std::size_t kPageSize = pc::kStatePageSize;
  static constexpr std::size_t kDefaultBudgetBytes = 32u << 20;

  explicit CheckpointStore(std::size_t budget_bytes = kDefaultBudgetBytes,
                           pc::Picoseconds first_spacing_ps = pc::kPicosecondsPerSecond);

  // Whether a checkpoint at `time_ps` is wanted: later than the newest by the spacing at least.
  bool Wants(pc::Picoseconds time_ps) const;
  // Keeps `data` as the checkpoint at `time_ps`, which must be later than the newest; thins the
  // old ones if the store then passes its budget.
  void Add(pc::Picoseconds time_ps, std::span<const std::uint8_t> data);
  // Forgets every checkpoint after `time_ps`.
  void DropAfter(pc::Picoseconds time_ps);
  void Clear();

  std::size_t size() const { return checkpoints_.size(); }
  bool empty() const { return checkpoints_.empty(); }
  pc::Picoseconds time(std::size_t index) const { return checkpoints_[index].time_ps; }
  // The newest checkpoint at or before `time_ps`.
  std::optional<std::size_t> LatestAtOrBefore(pc::Picoseconds time_ps) const;
  // The checkpoint's bytes, into `out` (its size set to theirs).
  void CopyOut(std::size_t index, std::vector<std::uint8_t>& out) const;

  // What the store holds: each page once, and each checkpoint's list of pages.
  std::size_t bytes() const;
  std::size_t budget_bytes() const { return budget_bytes_; }
  pc::Picoseconds spacing_ps() const { return spacing_ps_; }

 private:
  using Page = std::array<std::uint8_t, kPageSize>;
  struct Checkpoint {
    pc::Picoseconds time_ps = 0;
    std::size_t size = 0;
    std::vector<std::shared_ptr<const Page>> pages;
  };

  void Remove(std::size_t index);
  void Thin();

  std::size_t budget_bytes_;
  pc::Picoseconds spacing_ps_;
  std::vector<Checkpoint> checkpoints_;
  std::size_t page_count_ = 0;       // distinct pages held
  std::size_t page_list_count_ = 0;  // entries of all the checkpoints' lists
};

}  // namespace host
