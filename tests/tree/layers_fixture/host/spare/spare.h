// SPDX-License-Identifier: GPL-2.0-or-later
// A file in a folder that the table does not name.
#pragma once
