// SPDX-License-Identifier: GPL-2.0-or-later
// A private folder for one test's files, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace record_test {

// Makes a fresh folder under the system's temporary folder when built and deletes the whole tree
// when destroyed, so the paths it hands out are good only during its life.
class TestScratch {
 public:
  TestScratch() {
    std::string name = (std::filesystem::temp_directory_path() / "vornask-test-XXXXXX").string();
    // When mkdtemp fails, path_ stays empty and the destructor has nothing to remove.
    if (mkdtemp(name.data())) path_ = name;
  }
  ~TestScratch() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TestScratch(const TestScratch&) = delete;
  TestScratch& operator=(const TestScratch&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace record_test
