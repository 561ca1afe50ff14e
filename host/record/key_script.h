// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder's key scripts, shared with the web host (host/common/key_script.h).
#pragma once

#include "host/common/key_script.h"
#include "host/record/moments.h"

namespace record {

using host::kKeyHoldTime;
using host::ParseKeyScript;
using host::ScriptedKey;

}  // namespace record
