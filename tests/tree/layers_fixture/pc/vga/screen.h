// SPDX-License-Identifier: GPL-2.0-or-later
// A device using the core, as its row allows, and a header of its own folder by its bare name.
#pragma once
#include "pc/core/clock.h"
#include "screen_size.h"
