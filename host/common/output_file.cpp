// SPDX-License-Identifier: GPL-2.0-or-later
// Buffered writes through write(2), so that a short write tells exactly where the file stands.
#include "host/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "host/common/stop_signals.h"

namespace host {
namespace {

// Written out once this much is waiting: large enough to cost little, small enough to find a
// full disk soon.
constexpr std::size_t kBufferBytes = 64 * 1024;
// How often a FIFO is tried for a reader, and so how soon a signal ends the wait.
constexpr auto kReaderPoll = std::chrono::milliseconds(10);

// Opens a FIFO for writing once it has a reader; -1 with errno, or with `interrupted` set when
// a stop signal ended the wait.
int OpenFifo(const std::string& path, const std::function<void()>& on_wait, bool* interrupted) {
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENXIO && on_wait) on_wait();
  while (fd < 0 && errno == ENXIO) {
    if (StopSignalReceived() != 0) {
      *interrupted = true;
      return -1;
    }
    std::this_thread::sleep_for(kReaderPoll);
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  }
  // Written as any file is: a full pipe waits for its reader.
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

std::filesystem::path PathWrittenThrough(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::path followed = path;
  for (int depth = 0; depth < 40 && fs::is_symlink(followed, ignored); ++depth) {
    const fs::path target = fs::read_symlink(followed, ignored);
    if (target.empty()) break;
    followed = target.is_absolute() ? target : followed.parent_path() / target;
  }
  return followed;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
}

bool OutputFile::Open(const std::string& path, std::string* error,
                      const std::function<void()>& on_wait) {
  path_ = path;
  interrupted_ = false;
  struct stat status {};
  const bool existed = stat(path.c_str(), &status) == 0;
  if (existed && S_ISFIFO(status.st_mode)) {
    fd_ = OpenFifo(path, on_wait, &interrupted_);
  } else {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  if (fd_ < 0) {
    if (error) {
      *error = interrupted_ ? "no reader came for " + path + " before the signal"
                            : "cannot create " + path + ": " + std::strerror(errno);
    }
    return false;
  }
  // A device that takes nothing (a full one) refuses even an empty write: found before the run.
  if (write(fd_, "", 0) < 0) {
    const int reason = errno;
    close(fd_);
    fd_ = -1;
    if (error) *error = "cannot write " + path + ": " + std::strerror(reason);
    return false;
  }
  made_ = !existed;
  if (made_) made_path_ = PathWrittenThrough(path);
  buffer_.reserve(kBufferBytes + 4096);
  return true;
}

void OutputFile::Fail(int error_number, std::size_t done) {
  if (error_number_ != 0) return;
  error_number_ = error_number != 0 ? error_number : EIO;
  const auto whole = std::upper_bound(piece_ends_.begin(), piece_ends_.end(), done);
  if (whole != piece_ends_.begin()) written_ += *(whole - 1);
  buffer_.clear();
  piece_ends_.clear();
  // The part of a piece that went in is cut away; a device or pipe cannot be cut, nor needs
  // it.
  [[maybe_unused]] const int cut = ftruncate(fd_, static_cast<off_t>(written_));
}

void OutputFile::Append(std::span<const std::uint8_t> piece) {
  if (fd_ < 0 || failed()) return;
  buffer_.insert(buffer_.end(), piece.begin(), piece.end());
  piece_ends_.push_back(buffer_.size());
  if (buffer_.size() >= kBufferBytes) Flush();
}

void OutputFile::Append(std::string_view piece) {
  Append(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
}

bool OutputFile::Flush() {
  if (fd_ < 0 || failed()) return !failed();
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t count = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      Fail(count < 0 ? errno : ENOSPC, done);
      return false;
    }
    done += static_cast<std::size_t>(count);
  }
  written_ += buffer_.size();
  buffer_.clear();
  piece_ends_.clear();
  return true;
}

bool OutputFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count =
        pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (error_number_ == 0) error_number_ = count < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(count);
  }
  return true;
}

bool OutputFile::Close(std::string* error) {
  if (fd_ < 0) return !failed();
  Flush();
  if (close(fd_) != 0 && !failed()) error_number_ = errno;
  fd_ = -1;
  if (failed() && error) *error = FailureMessage();
  return !failed();
}

bool OutputFile::Remove() {
  // What was there before is not this file's to remove; what this wrote of it goes.
  if (fd_ >= 0 && !made_) [[maybe_unused]]
    const int cut = ftruncate(fd_, 0);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  const bool removed = made_ && unlink(made_path_.c_str()) == 0;
  made_ = false;
  return removed;
}

std::string OutputFile::FailureMessage() const {
  return "cannot write " + path_ + ": " + std::strerror(error_number_);
}

}  // namespace host
