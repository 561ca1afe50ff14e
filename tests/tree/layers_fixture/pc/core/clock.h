// SPDX-License-Identifier: GPL-2.0-or-later
// The core, reaching up into a device: the crossing check_layers.py must report.
#pragma once
#include "pc/vga/screen.h"
