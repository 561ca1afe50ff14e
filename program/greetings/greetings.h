// SPDX-License-Identifier: GPL-2.0-or-later
// The greetings screen: the block-letter logo and the greetings in raster colours until a key,
// then a slide down off the screen.
#pragma once

#include <array>

#include "program/display/textscreen.h"

inline constexpr int kGreetingsRowCount = 23;
extern std::array<TextLine, kGreetingsRowCount> GreetingsLines;

void RunGreetings();

void ClearGreetingsState();
