// SPDX-License-Identifier: GPL-2.0-or-later
// The console layer: text mode, colours, clearing, output straight into text memory, keys,
// calibrated delays, Ctrl-Break and program exit, on the video and keyboard BIOS.
#pragma once

#include <cstdint>
#include <string_view>

#include "program/sequence/program_state.h"

// The current text attribute and the one found under the cursor at start-up.
extern std::uint8_t TextAttribute;
extern std::uint8_t StartupAttribute;
// Set by the Ctrl-Break hook; acted on at the next key read or console write.
extern bool BreakPressed;

// Runs before the program's main sequence: mode, attribute, delay calibration, break hook.
void StartConsole();

void SetTextMode(std::uint8_t mode);
void ClearScreen();
void SetTextColour(std::uint8_t colour);
void SetTextBackground(std::uint8_t colour);
void DelayMs(std::uint16_t milliseconds);
bool KeyAvailable();
std::uint8_t ReadKeyCode();
void WriteLine(std::string_view text = {});
[[noreturn]] void ExitProgram();

// The console layer's globals as the loader leaves them: zero.
void ClearConsoleState();
// The console layer's globals, as ProgramStateBlocks lists them.
void AddConsoleStateBlocks(StateBlocks& blocks);
