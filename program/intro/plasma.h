// SPDX-License-Identifier: GPL-2.0-or-later
// The intro's palette and its moving plasma: 128 x 64 cells of 2 x 2 pixels over rows 70-197,
// drawn every frame from two wave tables and two byte phases.
#pragma once

#include <array>
#include <cstdint>

extern std::array<std::int8_t, 256> PlasmaSine;
extern std::array<std::int8_t, 256> PlasmaCosine;
extern std::uint8_t SinePhase;
extern std::uint8_t CosinePhase;

void SetIntroPalette();
void BuildPlasmaTables();
void DrawPlasma();

void ClearPlasmaState();
