// SPDX-License-Identifier: GPL-2.0-or-later
// The folder a host runs the program in, as both hosts check it and speak of it: whether it is
// there, and whether the program will find its NFO in it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host {

// What is wrong with `folder` as the program's folder ("'X' does not exist", "'X' is not a
// folder"), or nothing when it is a folder.
std::optional<std::string> ProgramFolderProblem(const std::filesystem::path& folder);

// The line a host prints before the run when the program will not find VORNASK.NFO in
// `folder` (looked for as the program's DOS finds it: an ordinary file, in any letter case), or
// nothing when it will.
std::optional<std::string> MissingNfoNotice(const std::filesystem::path& folder);

}  // namespace host
