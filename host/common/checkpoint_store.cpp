// SPDX-License-Identifier: GPL-2.0-or-later
// The checkpoints' pages, shared between neighbours, and the thinning that keeps them in budget.
#include "host/common/checkpoint_store.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace host {

// Holds a run's checkpoints in ascending time order, which Add enforces and LatestAtOrBefore needs
// for its binary search. Add builds a page list against the newest checkpoint, then has Thin cut
// the store down through Remove. Two running counters, of distinct pages and of list entries, let
// bytes() answer without walking the lists, so code that adds or removes a checkpoint must keep
// both in step.
CheckpointStore::CheckpointStore(std::size_t budget_bytes, pc::Picoseconds first_spacing_ps)
    : budget_bytes_(budget_bytes), spacing_ps_(first_spacing_ps) {}

bool CheckpointStore::Wants(pc::Picoseconds time_ps) const {
  return checkpoints_.empty() || time_ps - checkpoints_.back().time_ps >= spacing_ps_;
}

void CheckpointStore::Add(pc::Picoseconds time_ps, std::span<const std::uint8_t> data) {
  if (!checkpoints_.empty() && time_ps <= checkpoints_.back().time_ps)
    throw std::logic_error("a checkpoint added out of time order");
  const Checkpoint* before = checkpoints_.empty() ? nullptr : &checkpoints_.back();
  Checkpoint added;
  added.time_ps = time_ps;
  added.size = data.size();
  const std::size_t page_total = (data.size() + kPageSize - 1) / kPageSize;
  added.pages.reserve(page_total);
  for (std::size_t index = 0; index < page_total; ++index) {
    const std::size_t at = index * kPageSize;
    const std::size_t length = std::min(kPageSize, data.size() - at);
    // Compared in place, copied only when new. A short last page may share a whole one: only
    // its own bytes are ever read back.
    if (before != nullptr && index < before->pages.size() &&
        std::memcmp(before->pages[index]->data(), data.data() + at, length) == 0) {
      added.pages.push_back(before->pages[index]);
    } else {
      // Zeroed by make_shared, so a longer page later compared with a short one reads defined
      // bytes.
      auto page = std::make_shared<Page>();
      std::memcpy(page->data(), data.data() + at, length);
      added.pages.push_back(std::move(page));
      ++page_count_;
    }
  }
  page_list_count_ += added.pages.size();
  // Added before thinning, so that its own cost counts. The loop below stops at two because Thin
  // keeps the first and the newest: it could remove nothing more and the loop would not end.
  checkpoints_.push_back(std::move(added));
  while (bytes() > budget_bytes_ && checkpoints_.size() > 2) Thin();
}

void CheckpointStore::Thin() {
  // Every other one goes, the first (the run's start) and the newest stay.
  const std::size_t newest = checkpoints_.size() - 1;
  // From the back, as each erase shifts the indices behind it. Of six checkpoints, 3 and 1 go; 0,
  // 2, 4 and 5 stay.
  for (std::size_t index = checkpoints_.size(); index-- > 0;) {
    if (index % 2 == 1 && index != newest) Remove(index);
  }
  spacing_ps_ *= 2;
}

void CheckpointStore::Remove(std::size_t index) {
  // By reference: a copied pointer would raise use_count to 2, and no page would be counted off. A
  // page still in a neighbour's list stays counted.
  for (const auto& page : checkpoints_[index].pages) {
    if (page.use_count() == 1) --page_count_;
  }
  page_list_count_ -= checkpoints_[index].pages.size();
  checkpoints_.erase(checkpoints_.begin() + static_cast<std::ptrdiff_t>(index));
}

void CheckpointStore::DropAfter(pc::Picoseconds time_ps) {
  while (!checkpoints_.empty() && checkpoints_.back().time_ps > time_ps)
    Remove(checkpoints_.size() - 1);
}

void CheckpointStore::Clear() {
  // Below 0, so that a checkpoint at time 0 goes too. The spacing reached by thinning is kept.
  DropAfter(-1);
}

std::optional<std::size_t> CheckpointStore::LatestAtOrBefore(pc::Picoseconds time_ps) const {
  const auto after = std::upper_bound(
      checkpoints_.begin(), checkpoints_.end(), time_ps,
      [](pc::Picoseconds time, const Checkpoint& checkpoint) { return time < checkpoint.time_ps; });
  // With checkpoints at 0, 1 and 2 s, both 1 s and 1.5 s find index 1; a time before the first
  // finds none.
  if (after == checkpoints_.begin()) return std::nullopt;
  return static_cast<std::size_t>(after - checkpoints_.begin() - 1);
}

void CheckpointStore::CopyOut(std::size_t index, std::vector<std::uint8_t>& out) const {
  const Checkpoint& checkpoint = checkpoints_.at(index);
  out.resize(checkpoint.size);
  for (std::size_t page = 0; page < checkpoint.pages.size(); ++page) {
    const std::size_t at = page * kPageSize;
    std::memcpy(out.data() + at, checkpoint.pages[page]->data(),
                std::min(kPageSize, checkpoint.size - at));
  }
}

std::size_t CheckpointStore::bytes() const {
  return page_count_ * kPageSize + page_list_count_ * sizeof(std::shared_ptr<const Page>) +
         checkpoints_.size() * sizeof(Checkpoint);
}

}  // namespace host
