// DOS file services on the program's directory: find first and next, open for reading, read, close.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "pc/core/machine.h"
#include "pc/dos/dos.h"

namespace pc {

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
  FillDiskTransferArea(search_results_[search_position_++]);
  registers.ax = 0;
}

void Dos::FindNext(Registers& registers) {
  if (search_position_ >= search_results_.size()) {
    Fail(registers, kNoMoreFiles);
    return;
  }
  FillDiskTransferArea(search_results_[search_position_++]);
  registers.ax = 0;
}

void Dos::FillDiskTransferArea(const DosDirectoryEntry& entry) {
  Memory& memory = machine_.memory();
  const std::uint32_t base = disk_transfer_area_.linear();
  for (std::uint32_t i = 0; i < 43; ++i) memory.Write(base + i, 0);
  memory.Write(base + 21, entry.attributes);
  memory.WriteWord(base + 22, entry.time);
  memory.WriteWord(base + 24, entry.date);
  memory.WriteWord(base + 26, static_cast<std::uint16_t>(entry.size));
  memory.WriteWord(base + 28, static_cast<std::uint16_t>(entry.size >> 16));
  for (std::size_t i = 0; i < entry.dos_name.size() && i < 12; ++i) {
    memory.Write(base + 30 + static_cast<std::uint32_t>(i),
                 static_cast<std::uint8_t>(entry.dos_name[i]));
  }
}

void Dos::Open(Registers& registers) {
  if ((registers.al() & 0x07) != 0) {  // only read access is offered
    Fail(registers, kAccessDenied);
    return;
  }
  const std::string name = ReadAsciiz(registers.ds, registers.dx, 128);
  const auto pattern = DosDirectory::PatternOf(name);
  if (!pattern || pattern->find('?') != std::string::npos) {
    Fail(registers, pattern ? kFileNotFound : kPathNotFound);
    return;
  }
  const auto entries = directory_.Find(*pattern, 0);
  if (entries.empty()) {
    Fail(registers, kFileNotFound);
    return;
  }
  auto free_slot = std::find(host_files_.begin() + kFirstFileHandle, host_files_.end(), -1);
  if (free_slot == host_files_.end()) {
    Fail(registers, kTooManyOpenFiles);
    return;
  }
  // Non-blocking, so that a FIFO slipped in after the listing cannot hang the open.
  const int descriptor =
      ::open(entries.front().host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (descriptor >= 0) ::close(descriptor);
    Fail(registers, descriptor < 0 && errno == ENOENT ? kFileNotFound : kAccessDenied);
    return;
  }
  *free_slot = descriptor;
  registers.ax = static_cast<std::uint16_t>(free_slot - host_files_.begin());
}

void Dos::Read(Registers& registers) {
  const int handle = registers.bx;
  if (handle < kFirstFileHandle || handle >= kFileHandleCount || host_files_[handle] < 0) {
    Fail(registers, kInvalidHandle);
    return;
  }
  std::vector<std::uint8_t> buffer(registers.cx);
  std::size_t total = 0;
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
  registers.ax = static_cast<std::uint16_t>(total);
}

void Dos::Close(Registers& registers) {
  const int handle = registers.bx;
  if (handle < kFirstFileHandle || handle >= kFileHandleCount || host_files_[handle] < 0) {
    Fail(registers, kInvalidHandle);
    return;
  }
  ::close(host_files_[handle]);
  host_files_[handle] = -1;
}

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
