// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the nfo_encoder that the build made, by the path the build gives this test.
#include "tests/data/nfo_encoder_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace texts_test {

int RunNfoEncoder(const std::string& source_path, const std::string& output_path) {
  const std::string command = std::string("'") + NFO_ENCODER_PATH + "' '" + source_path + "' '" +
                              output_path + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string SourcePath(const std::string& relative_path) {
  const char* source_dir = std::getenv("VORNASK_SOURCE_DIR");
  return std::string(source_dir ? source_dir : ".") + "/" + relative_path;
}

namespace {

// This test process's own folder under the temporary directory, removed with all it holds when
// the process ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = std::filesystem::path(::testing::TempDir()) / "vornask-texts-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::string ScratchPath(const std::string& name) {
  static const ScratchFolder folder;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return (folder.path() / (std::string(test->name()) + "_" + name)).string();
}

}  // namespace texts_test
