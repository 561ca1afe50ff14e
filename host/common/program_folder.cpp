// SPDX-License-Identifier: GPL-2.0-or-later
// The program folder's checks, shared by the window and the recorder.
#include "host/common/program_folder.h"

#include "pc/dos/dos_directory.h"

namespace host {

// Checks a folder through the host's file system and then through the DOS directory lookup, each
// check answering with text to show or nullopt.
std::optional<std::string> ProgramFolderProblem(const std::filesystem::path& folder) {
  std::error_code error;
  const auto status = std::filesystem::status(folder, error);
  const std::string quoted = "'" + folder.string() + "'";
  // Tested before the error code, which status() may set for a missing path too; the other order
  // could give the system's wording instead.
  if (status.type() == std::filesystem::file_type::not_found) return quoted + " does not exist";
  if (error) return quoted + ": " + error.message();
  if (status.type() != std::filesystem::file_type::directory) return quoted + " is not a folder";
  return std::nullopt;
}

std::optional<std::string> MissingNfoNotice(const std::filesystem::path& folder) {
  const auto pattern = pc::DosDirectory::PatternOf("VORNASK.NFO");
  // A name that yields no pattern counts as not found and gives the notice.
  if (pattern && !pc::DosDirectory(folder).Find(*pattern, pc::kAttributeArchive).empty()) {
    return std::nullopt;
  }
  return "no VORNASK.NFO in " + folder.string() + "; the NFO screen will be skipped";
}

}  // namespace host
