// SPDX-License-Identifier: GPL-2.0-or-later
// A file written front to back in whole pieces (lines, blocks of samples) through a buffer of its
// own. The first failure is kept with the system's reason, and the file is then cut back to the
// pieces written whole before it, so that what it holds is never half a piece.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or empties `path` (a file that exists is written in place, through its links); false
  // with a message naming it and the reason. A FIFO without a reader is waited for: `on_wait`
  // is called once as the wait begins, and a stop signal ends it (interrupted() then says so).
  bool Open(const std::string& path, std::string* error,
            const std::function<void()>& on_wait = nullptr);
  bool interrupted() const { return interrupted_; }
  bool is_open() const { return fd_ >= 0; }
  // Appends one whole piece; a failure shows in failed() (at once or at a later piece, as the
  // buffer is written out).
  void Append(std::span<const std::uint8_t> piece);
  void Append(std::string_view piece);
  // Writes out the buffer; false once anything failed.
  bool Flush();
  // Overwrites bytes already in the file (a header whose sizes are known at the end), after a
  // failure too; false when it cannot.
  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Flushes and closes; false with "cannot write PATH: REASON" when anything failed.
  bool Close(std::string* error);
  // Closes the file and removes it, if this made it (true); a file that was there before is
  // left, emptied.
  bool Remove();

  bool failed() const { return error_number_ != 0; }
  // The system's error number of the first failure, 0 before one (EPIPE: the reader went).
  int failure_reason() const { return error_number_; }
  // What the file holds in whole pieces: after a failure, what it was cut back to.
  std::uint64_t whole_bytes() const { return written_; }
  const std::string& path() const { return path_; }
  // "cannot write PATH: REASON" for the first failure.
  std::string FailureMessage() const;

 private:
  // Notes a failure after `done` bytes of the buffer went in: the file keeps the pieces among
  // them that went in whole.
  void Fail(int error_number, std::size_t done);

  int fd_ = -1;
  std::string path_;
  std::vector<std::uint8_t> buffer_;
  std::vector<std::size_t> piece_ends_;  // where each piece in the buffer ends
  std::uint64_t written_ = 0;            // bytes of the file written whole, all before the buffer
  int error_number_ = 0;
  bool made_ = false;  // created by this, so this may remove it
  bool interrupted_ = false;
  std::filesystem::path made_path_;  // what a link led to, when this made the file behind it
};

// The path a write through `path` reaches: links followed, one that leads nowhere yet too (the
// write makes the file it names); `path` itself when it is no link.
std::filesystem::path PathWrittenThrough(const std::filesystem::path& path);

}  // namespace host
