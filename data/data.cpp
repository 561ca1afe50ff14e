// SPDX-License-Identifier: GPL-2.0-or-later
// Anchor of the built-in data library; the data itself is generated from the sources beside it.
