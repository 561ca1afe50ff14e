// SPDX-License-Identifier: GPL-2.0-or-later
// Key scripts, as the recorder and the web page take them: "AT:KEY,AT:KEY,..." where each KEY is
// pressed and released at AT.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/moments.h"

namespace host {

// How long a scripted key is held down.
inline constexpr pc::Picoseconds kKeyHoldTime = pc::Milliseconds(50);

struct ScriptedKey {
  Moment at;
  std::string name;                   // as typed
  std::vector<std::uint8_t> press;    // set-1 codes sent at AT, modifiers first
  std::vector<std::uint8_t> release;  // sent kKeyHoldTime later
};

std::optional<std::vector<ScriptedKey>> ParseKeyScript(std::string_view text, std::string* error);

}  // namespace host
