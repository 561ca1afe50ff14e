// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a program (the recorder, ffmpeg, ffprobe) from an argument vector for a test and keeps
// what it printed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace record_test {

struct ToolRun {
  int exit_status = -1;  // -1 when it could not be started or did not exit normally
  std::string standard_output;
  std::string standard_error;
};

// `environment` entries replace or add variables of this process's environment for the child.
ToolRun RunTool(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                const std::map<std::string, std::string>& environment = {});

// As RunTool, with the child's files limited to `file_size_limit` bytes each (RLIMIT_FSIZE) and
// SIGXFSZ ignored, so that a write past it fails as on a full disk.
ToolRun RunToolWithFileSizeLimit(const std::vector<std::string>& argv,
                                 const std::filesystem::path& scratch,
                                 std::uint64_t file_size_limit,
                                 const std::map<std::string, std::string>& environment = {});

// Whether a run through unshare found no user and mount namespaces to be had here (a chroot, a
// container): unshare's own refusal, or exit status 125, which its shell gives for a mount refused.
bool NamespacesRefused(const ToolRun& run);

// The recorder as built, and whether ffmpeg and ffprobe are at hand.
std::filesystem::path RecorderPath();
bool HaveFfmpeg(const std::filesystem::path& scratch);

}  // namespace record_test
