// SPDX-License-Identifier: GPL-2.0-or-later
// The frame queue's locking: copies are made outside the lock, into recycled buffers.
#include "host/record/video/video_frame_queue.h"

namespace record {

// Looks for room and takes a spare buffer under one short lock, then appends under a second. The
// room still holds by then because a single thread pushes and Pop only shrinks the queue.
void FrameQueue::Push(const pc::Frame& frame) {
  pc::Frame copy;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queued_.size() < depth_; });
    if (!spare_.empty()) {
      copy = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  copy.width = frame.width;
  copy.height = frame.height;
  // A recycled buffer keeps its capacity, so frames of a steady size need no new allocation.
  copy.pixels.assign(frame.pixels.begin(), frame.pixels.end());
  copy.rows_changed.assign(frame.rows_changed.begin(), frame.rows_changed.end());
  copy.number = frame.number;
  copy.time_ps = frame.time_ps;
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(copy));
  }
  changed_.notify_all();
}

void FrameQueue::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

const pc::Frame* FrameQueue::Pop() {
  {
    std::unique_lock lock(mutex_);
    // This ends the life of the pointer returned last time; the first call just parks an empty
    // frame.
    spare_.push_back(std::move(taken_));
    changed_.wait(lock, [&] { return !queued_.empty() || closed_; });
    if (queued_.empty()) return nullptr;
    taken_ = std::move(queued_.front());
    queued_.pop_front();
  }
  changed_.notify_all();
  return &taken_;
}

}  // namespace record
