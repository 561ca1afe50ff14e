// SPDX-License-Identifier: GPL-2.0-or-later
// mkdtemp and mkstemp based scratch places, and the rename that publishes a finished file.
#include "host/record/staging/staged_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/common/output_file.h"

namespace record {
namespace {

std::vector<char> Template(const std::filesystem::path& path) {
  const std::string text = path.string();
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  return buffer;
}

}  // namespace

PrivateTempFolder::~PrivateTempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool PrivateTempFolder::Create(std::string* error) {
  const char* base = std::getenv("TMPDIR");
  const std::filesystem::path parent = base && *base ? base : "/tmp";
  std::vector<char> name = Template(parent / "vornask-video-XXXXXX");
  if (mkdtemp(name.data()) == nullptr) {  // mode 0700
    *error = "cannot create a scratch folder in " + parent.string() + ": " + std::strerror(errno);
    return false;
  }
  path_ = name.data();
  return true;
}

StagedFile::~StagedFile() {
  if (staging_path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(staging_path_, ignored);
}

bool StagedFile::Create(const std::filesystem::path& final_path, std::string* error) {
  // A link is written through, as every output is: the file it names is replaced, beside it.
  final_path_ = host::PathWrittenThrough(final_path);
  std::filesystem::path folder = final_path_.parent_path();
  if (folder.empty()) folder = ".";
  // A short name of its own, so that any name the final file may have still leaves room for it.
  std::vector<char> name = Template(folder / ".vornask-partial-XXXXXX");
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  close(fd);
  staging_path_ = name.data();
  return true;
}

bool StagedFile::Commit(std::string* error) {
  // mkstemp made it private; a finished video gets what any new file would.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(staging_path_.c_str(), 0666 & ~mask);
  if (std::rename(staging_path_.c_str(), final_path_.c_str()) != 0) {
    *error = "cannot rename onto " + final_path_.string() + ": " + std::strerror(errno);
    return false;
  }
  staging_path_.clear();
  return true;
}

}  // namespace record
