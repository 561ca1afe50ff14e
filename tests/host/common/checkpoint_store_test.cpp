// SPDX-License-Identifier: GPL-2.0-or-later
// The checkpoints' store: pages shared between neighbours when equal, each checkpoint given back
// whole, and thinning that keeps a run of any length within the budget.
#include "host/common/checkpoint_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPage = host::CheckpointStore::kPageSize;
constexpr pc::Picoseconds kSecond = pc::kPicosecondsPerSecond;

// A checkpoint of `pages` pages and a short tail, each page filled with its number, and the
// pages of `changed` (the tail's number is `pages`) stamped with `stamp` in their last bytes.
std::vector<std::uint8_t> Checkpoint(std::size_t pages, std::uint32_t stamp,
                                     const std::vector<std::size_t>& changed) {
  std::vector<std::uint8_t> bytes(pages * kPage + 100);
  for (std::size_t at = 0; at < bytes.size(); ++at)
    bytes[at] = static_cast<std::uint8_t>(at / kPage);
  for (const std::size_t page : changed) {
    const std::size_t end = std::min(bytes.size(), (page + 1) * kPage);
    std::memcpy(bytes.data() + end - sizeof stamp, &stamp, sizeof stamp);
  }
  return bytes;
}

TEST(CheckpointStoreTest, SharesEqualPagesAndGivesEachCheckpointBackWhole) {
  host::CheckpointStore store;
  const std::vector<std::vector<std::uint8_t>> checkpoints = {
      Checkpoint(8, 0, {}), Checkpoint(8, 1, {2}),  // one page changed
      Checkpoint(8, 1, {2}),                        // nothing changed
      Checkpoint(8, 1, {0, 2, 8}),                  // the first page and the tail
  };
  for (std::size_t index = 0; index < checkpoints.size(); ++index)
    store.Add(static_cast<pc::Picoseconds>(index) * kSecond, checkpoints[index]);
  // 9 pages, then 1, 0 and 2 new ones.
  EXPECT_GE(store.bytes(), 12 * kPage);
  EXPECT_LT(store.bytes(), 13 * kPage);
  std::vector<std::uint8_t> out;
  for (std::size_t index = 0; index < checkpoints.size(); ++index) {
    store.CopyOut(index, out);
    EXPECT_EQ(out, checkpoints[index]) << index;
  }
  // Pages 0 and 8 as they were two checkpoints back: copied anew, for only the neighbour is
  // looked at.
  store.Add(4 * kSecond, Checkpoint(8, 1, {2}));
  EXPECT_GE(store.bytes(), 14 * kPage);
  // Shorter, its last page the start of the one before's: shared, and given back as it was.
  const std::size_t held = store.bytes();
  std::vector<std::uint8_t> shorter = Checkpoint(8, 1, {2});
  shorter.resize(8 * kPage + 50);
  store.Add(5 * kSecond, shorter);
  EXPECT_LT(store.bytes() - held, kPage);
  store.CopyOut(5, out);
  EXPECT_EQ(out, shorter);
}

TEST(CheckpointStoreTest, FindsTheLatestAtOrBeforeAndDropsWhatFollows) {
  host::CheckpointStore store;
  for (int second = 0; second < 5; ++second) store.Add(second * kSecond, Checkpoint(1, 0, {}));
  EXPECT_FALSE(store.LatestAtOrBefore(-1));
  EXPECT_EQ(store.LatestAtOrBefore(0), 0u);
  EXPECT_EQ(store.LatestAtOrBefore(3 * kSecond - 1), 2u);
  EXPECT_EQ(store.LatestAtOrBefore(3 * kSecond), 3u);
  EXPECT_EQ(store.LatestAtOrBefore(99 * kSecond), 4u);
  EXPECT_THROW(store.Add(4 * kSecond, Checkpoint(1, 0, {})), std::logic_error);
  store.DropAfter(2 * kSecond);
  EXPECT_EQ(store.size(), 3u);
  EXPECT_FALSE(store.Wants(2 * kSecond + kSecond / 2));
  EXPECT_TRUE(store.Wants(3 * kSecond));
  store.Add(3 * kSecond, Checkpoint(1, 5, {0}));
  std::vector<std::uint8_t> out;
  store.CopyOut(3, out);
  EXPECT_EQ(out, Checkpoint(1, 5, {0}));
}

TEST(CheckpointStoreTest, ALongRunStaysWithinTheBudgetWithSpacingThatGrows) {
  // Every checkpoint has four pages of its own: the budget holds about 25 of them.
  const std::size_t budget = 100 * kPage;
  host::CheckpointStore store(budget);
  std::size_t most_bytes = 0;
  pc::Picoseconds time_ps = 0;
  int added = 0;
  for (int second = 0; second < 100'000; ++second) {
    time_ps = second * kSecond;
    if (!store.Wants(time_ps)) continue;
    store.Add(time_ps, Checkpoint(8, static_cast<std::uint32_t>(second), {1, 3, 5, 7}));
    ++added;
    most_bytes = std::max(most_bytes, store.bytes());
    ASSERT_LE(store.bytes(), budget);
  }
  // Thinned many times: the spacing grew with the run, so few were even taken.
  EXPECT_GE(store.spacing_ps(), 4096 * kSecond);
  EXPECT_LT(added, 2000);
  EXPECT_GT(store.size(), 8u);
  EXPECT_EQ(store.time(0), 0);  // the run's start stays
  // Spread over the whole run, not gathered at its end.
  EXPECT_LT(store.time(store.size() / 2), 75'000 * kSecond);
  EXPECT_GT(store.time(store.size() / 2), 25'000 * kSecond);
  std::vector<std::uint8_t> out;
  for (std::size_t index = 0; index < store.size(); ++index) {
    store.CopyOut(index, out);
    EXPECT_EQ(out,
              Checkpoint(8, static_cast<std::uint32_t>(store.time(index) / kSecond), {1, 3, 5, 7}));
  }
}

}  // namespace
