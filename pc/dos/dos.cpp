// int 21h services, program start and exit, and the program image's allocators.
#include "pc/dos/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/core/machine.h"

namespace pc {

Dos::Dos(Machine& machine) : machine_(machine), directory_(machine.profile().dos_directory) {
  host_files_.fill(-1);
  machine_.interrupts().RegisterCode(kDosEntry,
                                     [this](Registers& registers) { Service(registers); });
  machine_.interrupts().SetVector(0x21, kDosEntry);
}

Dos::~Dos() {
  CloseAllFiles();
  for (auto& [block, size] : heap_blocks_) std::free(block);
}

void Dos::StartProgram() {
  std::uint8_t* ram = machine_.memory().ram();
  const std::uint32_t psp = Memory::Linear(kPspSegment, 0);
  std::fill(ram + psp, ram + psp + 0x100, 0);
  ram[psp + 0] = 0xCD;  // INT 20h, the PSP's traditional first bytes
  ram[psp + 1] = 0x20;
  ram[psp + 2] = 0x00;  // first segment beyond the program's memory: A000h
  ram[psp + 3] = 0xA0;
  ram[psp + 0x81] = 0x0D;  // an empty command tail
  std::memcpy(vectors_at_start_.data(), ram, vectors_at_start_.size());
  disk_transfer_area_ = {kPspSegment, 0x0080};
  next_data_segment_ = kDataSegmentStart;
  routines_.clear();
  for (auto& [block, size] : heap_blocks_) std::free(block);
  heap_blocks_.clear();
  heap_in_use_ = 0;
  search_results_.clear();
  CloseAllFiles();
  machine_.interrupts().set_enabled(true);  // a program starts with interrupts enabled
}

FarPointer Dos::ReserveData(std::size_t size) {
  const std::size_t paragraphs = (size + 15) / 16;
  if (next_data_segment_ + paragraphs > kDataSegmentEnd) {
    throw MachineFault("the program's data does not fit in its data segment");
  }
  const FarPointer address{next_data_segment_, 0};
  std::fill_n(machine_.memory().ram() + address.linear(), paragraphs * 16, 0);
  next_data_segment_ = static_cast<std::uint16_t>(next_data_segment_ + paragraphs);
  return address;
}

FarPointer Dos::PlaceData(std::span<const std::uint8_t> data) {
  const FarPointer address = ReserveData(data.size());
  std::copy(data.begin(), data.end(), machine_.memory().ram() + address.linear());
  return address;
}

FarPointer Dos::CodeAddress(ProgramRoutine routine) {
  auto found = std::find(routines_.begin(), routines_.end(), routine);
  const std::size_t slot = static_cast<std::size_t>(found - routines_.begin());
  const FarPointer address{kPspSegment,
                           static_cast<std::uint16_t>(kCodeStart + slot * kCodeSlotBytes)};
  if (found == routines_.end()) {
    if (routines_.size() == kCodeSlotCount) throw MachineFault("the program has too many routines");
    routines_.push_back(routine);
    machine_.interrupts().RegisterCode(address, routine);
  }
  return address;
}

std::uint8_t* Dos::GetMem(std::size_t size) {
  if (size > machine_.profile().heap_bytes - heap_in_use_) RunTimeError(203);
  auto* block = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(size, 1)));
  if (block == nullptr) RunTimeError(203);
  heap_in_use_ += size;
  heap_blocks_[block] = size;
  return block;
}

void Dos::FreeMem(std::uint8_t* block, std::size_t size) {
  if (heap_blocks_.erase(block) == 0)
    throw MachineFault("the program released a block it does not own");
  std::free(block);
  heap_in_use_ -= std::min(size, heap_in_use_);
}

void Dos::RunTimeError(int code) {
  // The runtime's message goes to the screen through the BIOS, as its console output does.
  const std::string message = "Runtime error " + std::to_string(code) + " at 0000:0000.\r\n";
  for (char character : message) {
    Registers registers;
    registers.ax = static_cast<std::uint16_t>(0x0E00 | static_cast<std::uint8_t>(character));
    machine_.CallInterrupt(0x10, registers);
  }
  Exit(static_cast<std::uint8_t>(code));
}

int Dos::open_file_count() const {
  return static_cast<int>(
      std::count_if(host_files_.begin(), host_files_.end(), [](int fd) { return fd >= 0; }));
}

void Dos::Fail(Registers& registers, DosError error) {
  registers.ax = error;
  registers.carry = true;
}

void Dos::Service(Registers& registers) {
  machine_.Advance(kDosServiceTime);
  registers.carry = false;
  switch (registers.ah()) {
    case 0x1A:  // set disk transfer area
      disk_transfer_area_ = {registers.ds, registers.dx};
      break;
    case 0x25:  // set interrupt vector
      machine_.SetVector(registers.al(), {registers.ds, registers.dx});
      break;
    case 0x2F:  // get disk transfer area
      registers.es = disk_transfer_area_.segment;
      registers.bx = disk_transfer_area_.offset;
      break;
    case 0x30:  // version: 5.0
      registers.ax = 0x0005;
      registers.bx = 0;
      break;
    case 0x35: {  // get interrupt vector
      const FarPointer vector = machine_.GetVector(registers.al());
      registers.es = vector.segment;
      registers.bx = vector.offset;
      break;
    }
    case 0x3D:
      Open(registers);
      break;
    case 0x3E:
      Close(registers);
      break;
    case 0x3F:
      Read(registers);
      break;
    case 0x4C:
      Exit(registers.al());
    case 0x4E:
      FindFirst(registers);
      break;
    case 0x4F:
      FindNext(registers);
      break;
    default:
      Fail(registers, kInvalidFunction);
      break;
  }
}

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

void Dos::Exit(std::uint8_t code) {
  // The program's interrupt hooks go with it: the vector table is put back as it was at start.
  std::memcpy(machine_.memory().ram(), vectors_at_start_.data(), vectors_at_start_.size());
  if (machine_.logging()) machine_.Log("vectors restored");
  CloseAllFiles();
  // The exit never returns through the interrupt that called it: the parent goes on with its
  // own flags, interrupts enabled, whatever the program left.
  machine_.interrupts().set_enabled(true);
  throw ProgramExit{code};
}

}  // namespace pc
