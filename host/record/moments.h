// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder names its moments and times as the key scripts do (host/common/moments.h).
#pragma once

#include "host/common/moments.h"

namespace record {

using host::kLongestSeconds;
using host::Moment;
using host::ParseMoment;
using host::ParseMoments;
using host::ParseSeconds;

}  // namespace record
