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

std::string ScratchPath(const std::string& name) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                     (std::to_string(getpid()) + "_" + test->name() + "_" + name);
  std::filesystem::remove(path);
  return path.string();
}

}  // namespace texts_test
