// SPDX-License-Identifier: GPL-2.0-or-later
// mkdtemp makes the folder 0700 and unique, so no other user can have placed it or look in.
#include "host/window/runtime_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace window {
namespace {

const RuntimeFolder* living = nullptr;

void Remove(const std::filesystem::path& path) {
  unsetenv("XDG_RUNTIME_DIR");
  std::error_code ignored;  // nothing to tell anyone at exit
  std::filesystem::remove_all(path, ignored);
}

}  // namespace

RuntimeFolder::RuntimeFolder() {
  const char* given = std::getenv("XDG_RUNTIME_DIR");
  if (given != nullptr && *given != '\0') return;
  std::error_code failure;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(failure);
  if (failure) {
    error_ = "no temporary directory: " + failure.message();
    return;
  }
  std::string pattern = (temporary / "vornask-runtime-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot make " + pattern + ": " + std::strerror(errno);
    return;
  }
  path_ = pattern;
  setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
  living = this;
}

RuntimeFolder::~RuntimeFolder() {
  if (path_.empty()) return;
  living = nullptr;
  Remove(path_);
}

void RuntimeFolder::RemoveBeforeExit() {
  if (living == nullptr) return;
  Remove(living->path_);
  living = nullptr;
}

}  // namespace window
