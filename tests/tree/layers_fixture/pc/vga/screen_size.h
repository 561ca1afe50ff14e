// SPDX-License-Identifier: GPL-2.0-or-later
// A header of the device's own folder.
#pragma once
