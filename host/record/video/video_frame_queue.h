// SPDX-License-Identifier: GPL-2.0-or-later
// Hands frames from the machine's thread to the video's own thread: a short queue of copies whose
// buffers are used again, so that the machine runs on while the last frames are scaled and sent.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "pc/core/observer.h"

namespace record {

class FrameQueue {
 public:
  explicit FrameQueue(std::size_t depth) : depth_(depth) {}

  // Copies `frame` in, waiting while the queue is full.
  void Push(const pc::Frame& frame);
  // No more frames will come.
  void Close();
  // The next frame, valid until the next call; nullptr once the queue is closed and empty.
  const pc::Frame* Pop();

 private:
  const std::size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<pc::Frame> queued_;
  std::vector<pc::Frame> spare_;  // buffers of frames already taken
  pc::Frame taken_;
  bool closed_ = false;
};

}  // namespace record
