// SPDX-License-Identifier: GPL-2.0-or-later
// DOS file services on the program's directory: find first and next, open for reading, read, close.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "pc/core/machine.h"
#include "pc/dos/dos.h"

namespace pc {

// Reads up to the zero byte or `limit` characters, whichever comes first; a longer text is cut
// without an error. The offset wraps at 64 KiB and stays in the segment.
std::string Dos::ReadAsciiz(std::uint16_t segment, std::uint16_t offset, std::size_t limit) const {
  std::string text;
  for (std::size_t i = 0; i < limit; ++i) {
    const std::uint8_t byte =
        machine_.memory().Read(Memory::Linear(segment, static_cast<std::uint16_t>(offset + i)));
    if (byte == 0) break;
    text.push_back(static_cast<char>(byte));
  }
  return text;
}

void Dos::FindFirst(Registers& registers) {
  const auto pattern = DosDirectory::PatternOf(ReadAsciiz(registers.ds, registers.dx, 128));
  if (!pattern) {
    // Drops the earlier search, so that a find next after this failure reports no more files
    // instead of continuing it.
    search_results_.clear();
    Fail(registers, kPathNotFound);
    return;
  }
  search_results_ = directory_.Find(*pattern, registers.cl());
  search_position_ = 0;
  if (search_results_.empty()) {
    Fail(registers, kFileNotFound);
    return;
  }
  // The position moves past the entry delivered, which is where FindNext takes up.
  FillDiskTransferArea(search_results_[search_position_++]);
  registers.ax = 0;
}

// Continues the list FindFirst made, so files created since then do not appear. There is one
// pending search: a new FindFirst replaces it, and the result goes to the transfer area set at the
// time of this call.
void Dos::FindNext(Registers& registers) {
  if (search_position_ >= search_results_.size()) {
    Fail(registers, kNoMoreFiles);
    return;
  }
  FillDiskTransferArea(search_results_[search_position_++]);
  registers.ax = 0;
}

void Dos::FillDiskTransferArea(const DosDirectoryEntry& entry) {
  // Bytes 0 to 20 stay zero: the search is continued from search_results_, not from this record.
  std::array<std::uint8_t, 43> record{};
  const auto put_word = [&record](std::size_t at, std::uint16_t value) {
    record[at] = static_cast<std::uint8_t>(value);
    record[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  record[21] = entry.attributes;
  put_word(22, entry.time);
  put_word(24, entry.date);
  // The size goes low word first, and each word low byte first: 12345h is stored as 45 23 01 00.
  put_word(26, static_cast<std::uint16_t>(entry.size));
  put_word(28, static_cast<std::uint16_t>(entry.size >> 16));
  // At most 12 characters fill bytes 30 to 41, so byte 42 keeps the zero that ends the name.
  for (std::size_t i = 0; i < entry.dos_name.size() && i < 12; ++i)
    record[30 + i] = static_cast<std::uint8_t>(entry.dos_name[i]);
  // Stored byte by byte through the segment, as DOS's string move does: the offset wraps within
  // it, the address at 1 MiB.
  Memory& memory = machine_.memory();
  for (std::size_t i = 0; i < record.size(); ++i) {
    const auto offset = static_cast<std::uint16_t>(disk_transfer_area_.offset + i);
    memory.Write(Memory::Linear(disk_transfer_area_.segment, offset), record[i]);
  }
}

void Dos::Open(Registers& registers) {
  // Just the low three bits, the access mode, are tested; AL = 40h passes, as its sharing bits are
  // ignored.
  if ((registers.al() & 0x07) != 0) {  // only read access is offered
    Fail(registers, kAccessDenied);
    return;
  }
  const std::string name = ReadAsciiz(registers.ds, registers.dx, 128);
  const auto pattern = DosDirectory::PatternOf(name);
  // PatternOf has turned each '*' into '?', so this one test finds both wildcards.
  if (!pattern || pattern->find('?') != std::string::npos) {
    Fail(registers, pattern ? kFileNotFound : kPathNotFound);
    return;
  }
  // A mask of 0 leaves directories out. Without wildcards the list holds one entry at most, since
  // Find removes duplicate DOS names.
  const auto entries = directory_.Find(*pattern, 0);
  if (entries.empty()) {
    Fail(registers, kFileNotFound);
    return;
  }
  // The lowest free handle from 5 up is taken, which leaves room for 15 open files.
  auto free_slot = std::find(host_files_.begin() + kFirstFileHandle, host_files_.end(), -1);
  if (free_slot == host_files_.end()) {
    Fail(registers, kTooManyOpenFiles);
    return;
  }
  DosError error = kAccessDenied;
  const int descriptor = OpenForReading(entries.front().host_path, error);
  if (descriptor < 0) {
    Fail(registers, error);
    return;
  }
  *free_slot = descriptor;
  // The path is kept beside the descriptor because a checkpoint reopens the file by it.
  host_paths_[static_cast<std::size_t>(free_slot - host_files_.begin())] =
      entries.front().host_path;
  registers.ax = static_cast<std::uint16_t>(free_slot - host_files_.begin());
}

// Used by Open and by the loading of a checkpoint. On failure no descriptor stays open and `error`
// is set; on success `error` is untouched.
int Dos::OpenForReading(const std::filesystem::path& path, DosError& error) {
  // Non-blocking, so that a FIFO slipped in after the listing cannot hang the open.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  // The type is checked on the descriptor, hence on the file really opened, whatever the path
  // names by now.
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    // errno is read before the close, which could change it, and counts only if the open itself
    // failed.
    error = descriptor < 0 && errno == ENOENT ? kFileNotFound : kAccessDenied;
    if (descriptor >= 0) ::close(descriptor);
    return -1;
  }
  return descriptor;
}

void Dos::Read(Registers& registers) {
  const int handle = registers.bx;
  if (handle < kFirstFileHandle || handle >= kFileHandleCount || host_files_[handle] < 0) {
    Fail(registers, kInvalidHandle);
    return;
  }
  // CX limits a read to 65535 bytes. They are gathered here first, so a failing read leaves the
  // program's memory unchanged.
  std::vector<std::uint8_t> buffer(registers.cx);
  std::size_t total = 0;
  // The host may return less than asked, so reading goes on until the buffer is full or the file
  // ends. Fewer bytes than CX then means end of file to the program.
  while (total < buffer.size()) {
    const ssize_t count = ::read(host_files_[handle], buffer.data() + total, buffer.size() - total);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      Fail(registers, kAccessDenied);
      return;
    }
    if (count == 0) break;
    total += static_cast<std::size_t>(count);
  }
  Memory& memory = machine_.memory();
  for (std::size_t i = 0; i < total; ++i) {
    memory.Write(Memory::Linear(registers.ds, static_cast<std::uint16_t>(registers.dx + i)),
                 buffer[i]);
  }
  // The count cannot exceed CX, so it fits AX; at the end of the file it is 0.
  registers.ax = static_cast<std::uint16_t>(total);
}

void Dos::Close(Registers& registers) {
  const int handle = registers.bx;
  // The last test also refuses a handle that is already closed.
  if (handle < kFirstFileHandle || handle >= kFileHandleCount || host_files_[handle] < 0) {
    Fail(registers, kInvalidHandle);
    return;
  }
  ::close(host_files_[handle]);
  // Marks the slot free for the next Open.
  host_files_[handle] = -1;
}

// Every slot ends as -1, so a second call closes nothing.
void Dos::CloseAllFiles() {
  for (int& descriptor : host_files_) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
  }
}

int Dos::open_file_count() const {
  return static_cast<int>(
      std::count_if(host_files_.begin(), host_files_.end(), [](int fd) { return fd >= 0; }));
}

}  // namespace pc
