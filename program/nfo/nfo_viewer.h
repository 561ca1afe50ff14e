// SPDX-License-Identifier: GPL-2.0-or-later
// The NFO viewer: the release information file read into a line table, shown in the built-in
// character set and scrolled through a fixed script.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "program/display/textscreen.h"

inline constexpr std::size_t kNfoLineCapacity = 210;
extern std::array<TextLine, kNfoLineCapacity> NfoLines;
extern std::uint16_t NfoLineCount;

bool FileExists(std::string_view name);
void RunNfoViewer();
// Reads the open file `handle` into NfoLines by the file rules; returns the line count.
std::uint16_t ReadNfoLines(std::uint16_t handle);

void ClearNfoState();
