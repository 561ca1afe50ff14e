// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers of the NFO tests: running the built nfo_encoder and reading files whole.
#pragma once

#include <string>

namespace texts_test {

// Runs nfo_encoder SOURCE OUTPUT and returns its exit status (non-zero when it failed).
int RunNfoEncoder(const std::string& source_path, const std::string& output_path);

// The bytes of the file at `path`; empty when it cannot be read.
std::string ReadBytes(const std::string& path);

// A path below the repository's source folder.
std::string SourcePath(const std::string& relative_path);

// A fresh path for a scratch file of this test run.
std::string ScratchPath(const std::string& name);

}  // namespace texts_test
