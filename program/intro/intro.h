// SPDX-License-Identifier: GPL-2.0-or-later
// The intro screen: music, the 256 x 256 mode, the title, the plasma and six timed messages,
// until a key is waiting.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

extern std::uint16_t TimelineCounter;

inline constexpr std::string_view kIntroTitle = "  VORNASK ";
inline constexpr std::array<std::string_view, 6> kIntroMessages = {
    " VNK PRESENTS       ",      " CRANKSHADOWER",        "CHEATS N SAVES        ",
    "   HELLO TO              ", "      QMW            ", " HOLLOWBRIGAND          ",
};

void RunIntro();
void ClearMessageBand();
// The timeline's action for the current counter value, if it has one.
void RunTimelineAction();

void ClearIntroState();
