// SPDX-License-Identifier: GPL-2.0-or-later
// The page's side of the web host: what the session asks of the page's script (its clock, its
// waits, the canvas, the audio output). Defined in JavaScript, in page_link.cpp.
#pragma once

#include <cstdint>

namespace web {

// Machine time as the page's one clock has it now, in seconds: the audio output's clock while
// sound plays, the page's monotonic clock otherwise. Stands still while the page is paused.
double PageClockSeconds();
// Sets the clock so that it reads `machine_seconds` now (at the start, and after a stall).
void AnchorPageClock(double machine_seconds);
// Gives the browser the thread for about `seconds` (0: just a turn of its event loop); the
// wait lasts through a pause of the page, unless the page asks for a move meanwhile. Returns
// kWaitRan, kWaitPausedMeanwhile or kWaitWokenWhilePaused (page_boundary.h). Called off the
// program's fiber only.
int PageWait(double seconds);
// Tells the page that the frame of the move it asked for is on the canvas.
void PageMoveDone();
// Tells the page that the sound starts anew from the moment a move went to: the samples queued
// for the moment left go.
void PageRestartSound();
// Tells the page that the picture changed: it asks the session to draw at its next refresh.
void PagePictureChanged();
// Puts rows [first_row, end_row) of an RGBA picture of width x height on the canvas.
void PagePresent(const std::uint8_t* rgba, int width, int height, int first_row, int end_row);
// Hands samples at the card's rate to the audio output; `first_sample` is the machine's count of
// samples before them. False when there is no output to play them.
bool PageHandSamples(const std::int16_t* samples, int count, double first_sample);
// Milliseconds on the page's monotonic clock.
double PageNowMs();

}  // namespace web
