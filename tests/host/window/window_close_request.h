// SPDX-License-Identifier: GPL-2.0-or-later
// Closing a window as a window manager does when its close button is clicked: the
// WM_DELETE_WINDOW message of the ICCCM, sent to the window itself. Xvfb runs no window manager.
// And ending it the hard way, as another client may: destroying it.
#pragma once

#include <string>

namespace testing_support {

// False when the X server cannot be reached.
bool RequestWindowClose(const std::string& display_name, unsigned long window_id);
// False when the X server cannot be reached.
bool DestroyWindowFromOutside(const std::string& display_name, unsigned long window_id);

}  // namespace testing_support
