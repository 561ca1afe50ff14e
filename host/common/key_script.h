// SPDX-License-Identifier: GPL-2.0-or-later
// Key scripts, as the recorder and the web page take them: "AT:KEY,AT:KEY,..." where each KEY is
// pressed at AT and released kKeyHoldTime later; and "AT:+NAME" and "AT:-NAME", a key of the
// host's keyboard going down or coming up at AT (seconds), by the key table's names, as a host
// session logs them: these go in as the host's own keys would (HostSession::Key).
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
  enum class Action { kTap, kDown, kUp };
  Moment at;
  std::string name;                   // as typed
  std::vector<std::uint8_t> press;    // a tap's set-1 codes sent at AT, modifiers first
  std::vector<std::uint8_t> release;  // sent kKeyHoldTime later
  Action action = Action::kTap;
  int usage = 0;  // of a key going down or coming up, as a USB HID usage
};

std::optional<std::vector<ScriptedKey>> ParseKeyScript(std::string_view text, std::string* error);

}  // namespace host
