// SPDX-License-Identifier: GPL-2.0-or-later
// What --version prints in every native program: its name and version, its licence and where
// the notices of the works it contains are.
#pragma once

#include <string>
#include <string_view>

#include "host/common/version.h"

namespace host {

inline std::string VersionText(std::string_view program) {
  return std::string(program) + " " VORNASK_VERSION +
         "\n"
         "Licence: GPL-2.0-or-later; the libraries it uses and the GNU Unifont glyphs of its\n"
         "font keep their own licences, named in THIRD-PARTY-NOTICES (installed in\n"
         "share/doc/vornask under the install prefix, /usr/share/doc/vornask from the package).\n";
}

}  // namespace host
