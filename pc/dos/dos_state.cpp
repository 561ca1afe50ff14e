// SPDX-License-Identifier: GPL-2.0-or-later
// DOS's part of a checkpoint: its fields and the heap's bytes, and the files open at the moment,
// which a load opens again and puts back where they stood.
#include <unistd.h>

#include "pc/core/machine_state.h"
#include "pc/dos/dos.h"

namespace pc {
namespace {

struct FileAt {
  bool open = false;
  std::filesystem::path path;
  std::int64_t position = 0;

  void SerializeState(StateSerializer& state) {
    state(open);
    state(path);
    state(position);
  }
};

}  // namespace

void Dos::SerializeState(StateSerializer& state) {
  std::array<FileAt, kFileHandleCount> files;
  if (!state.loading()) {
    for (std::size_t handle = 0; handle < files.size(); ++handle) {
      if (host_files_[handle] < 0) continue;
      const off_t position = ::lseek(host_files_[handle], 0, SEEK_CUR);
      if (position < 0) StateSerializer::Fail("an open file's position cannot be read");
      files[handle] = {true, host_paths_[handle], position};
    }
  }
  for (FileAt& file : files) state(file);
  if (state.loading()) {
    // All or nothing: every file is opened again before the descriptors of now are given up.
    std::array<int, kFileHandleCount> reopened;
    reopened.fill(-1);
    for (std::size_t handle = 0; handle < files.size(); ++handle) {
      if (!files[handle].open) continue;
      DosError error = kAccessDenied;
      reopened[handle] = OpenForReading(files[handle].path, error);
      if (reopened[handle] < 0 ||
          ::lseek(reopened[handle], files[handle].position, SEEK_SET) != files[handle].position) {
        for (const int descriptor : reopened)
          if (descriptor >= 0) ::close(descriptor);
        StateSerializer::Fail("a file open at the checkpoint cannot be opened again");
      }
    }
    CloseAllFiles();
    host_files_ = reopened;
    for (std::size_t handle = 0; handle < files.size(); ++handle)
      host_paths_[handle] = files[handle].path;
  }
  state(disk_transfer_area_);
  state(vectors_at_start_);
  state(search_results_);
  state(search_position_);
  state(next_data_segment_);
  state(routines_);
  state(heap_in_use_);
  state(heap_blocks_);
  // The heap changes seldom: pages of its own, which consecutive checkpoints share.
  state.AlignToPage();
  state.FixedBuffer(heap_);
}

}  // namespace pc
