// SPDX-License-Identifier: GPL-2.0-or-later
// DOS as the program sees it: int 21h file services (find first/next, open for reading, read,
// close), vectors, exit with a code; and the program's image: PSP, code addresses, data segment
// and heap. Nothing is ever written, created, renamed or deleted on the host.
//
// Sources: Ralf Brown's Interrupt List for int 21h (functions 1Ah, 25h, 2Fh, 30h, 35h, 3Dh-3Fh,
// 4Ch, 4Eh and 4Fh: their registers, the carry flag and error codes, the find record in the disk
// transfer area) and Microsoft's MS-DOS Programmer's Reference. The version it reports is 5.0.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "pc/core/devices.h"
#include "pc/core/operating_system.h"
#include "pc/core/registers.h"
#include "pc/dos/dos_directory.h"

namespace pc {

class Machine;

// Where DOS puts the program: its PSP, its code (one slot a routine), then its data segment.
inline constexpr std::uint16_t kPspSegment = 0x0800;
inline constexpr std::uint16_t kCodeStart = 0x0100;
inline constexpr std::uint16_t kCodeSlotBytes = 0x10;
inline constexpr std::uint16_t kCodeSlotCount = 0x100;
inline constexpr std::uint16_t kDataSegmentStart = 0x0920;
inline constexpr std::uint16_t kDataSegmentEnd = 0x9000;  // the heap's memory lies above
inline constexpr FarPointer kDosEntry{0x0070, 0x0200};

// DOS error codes returned in AX with the carry flag.
enum DosError : std::uint16_t {
  kInvalidFunction = 0x01,
  kFileNotFound = 0x02,
  kPathNotFound = 0x03,
  kTooManyOpenFiles = 0x04,
  kAccessDenied = 0x05,
  kInvalidHandle = 0x06,
  kNoMoreFiles = 0x12,
};

// The cost in machine time of one DOS service call (beside any per-byte work).
inline constexpr Picoseconds kDosServiceTime = Microseconds(50);

// Its definition is spread over four files:
//   dos.cpp            int 21h's dispatch, program start, run-time error and exit
//   dos_files.cpp      the file services: find first and next, open, read, close
//   program_image.cpp  the program's image: code addresses, data segment, heap
//   dos_state.cpp      its part of a checkpoint, open files reopened where they stood
class Dos : public Component, public OperatingSystem {
 public:
  static constexpr int kFirstFileHandle = 5;
  static constexpr int kFileHandleCount = 20;

  explicit Dos(Machine& machine);
  ~Dos() override;

  void StartProgram() override;
  FarPointer PlaceData(std::span<const std::uint8_t> data) override;
  FarPointer ReserveData(std::size_t size) override;
  FarPointer CodeAddress(ProgramRoutine routine) override;
  std::uint8_t* GetMem(std::size_t size) override;
  void FreeMem(std::uint8_t* block, std::size_t size) override;
  std::size_t heap_bytes_in_use() const { return heap_in_use_; }
  int open_file_count() const;

  // Ends the program with the runtime's message for error `code` and that exit code.
  [[noreturn]] void RunTimeError(int code);

  void SerializeState(StateSerializer& state) override;

 private:
  void Service(Registers& registers);
  void FindFirst(Registers& registers);
  void FindNext(Registers& registers);
  void FillDiskTransferArea(const DosDirectoryEntry& entry);
  void Open(Registers& registers);
  void Read(Registers& registers);
  void Close(Registers& registers);
  [[noreturn]] void Exit(std::uint8_t code);
  std::string ReadAsciiz(std::uint16_t segment, std::uint16_t offset, std::size_t limit) const;
  void CloseAllFiles();
  static void Fail(Registers& registers, DosError error);
  // A regular file of the directory opened for reading: its descriptor, or -1 with the DOS error.
  static int OpenForReading(const std::filesystem::path& path, DosError& error);

  Machine& machine_;
  DosDirectory directory_;
  FarPointer disk_transfer_area_{kPspSegment, 0x0080};
  std::array<std::uint8_t, 1024> vectors_at_start_{};
  std::array<int, kFileHandleCount> host_files_{};  // host descriptors, -1 when free
  std::array<std::filesystem::path, kFileHandleCount> host_paths_;  // of the files open
  // The pending search of find first, continued by find next.
  std::vector<DosDirectoryEntry> search_results_;
  std::size_t search_position_ = 0;
  std::uint16_t next_data_segment_ = kDataSegmentStart;
  std::vector<ProgramRoutine> routines_;
  std::size_t heap_in_use_ = 0;
  // The heap: one buffer for the machine's life, so that a block keeps its address when a
  // checkpoint is loaded (the program holds blocks by pointer); its blocks by offset, in order.
  struct HeapBlock {
    std::size_t offset = 0;
    std::size_t size = 0;
  };
  std::vector<std::uint8_t> heap_;
  std::vector<HeapBlock> heap_blocks_;  // released when the run ends
};

}  // namespace pc
