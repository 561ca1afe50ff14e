// The recorder names its moments as the key scripts do (host/common/moments.h).
#pragma once

#include "host/common/moments.h"

namespace record {

using host::Moment;
using host::ParseMoment;
using host::ParseMoments;

}  // namespace record
