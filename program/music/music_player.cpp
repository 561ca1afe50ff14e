// SPDX-License-Identifier: GPL-2.0-or-later
// The music player's four operations on the player kit's start (0), stop (2) and detect (4).
#include "program/music/music_player.h"

#include "pc/program_interface/heap.h"
#include "pc/program_interface/player_kit.h"
#include "program/display/console.h"

namespace {

void KitStop() {
  pc::Registers registers;
  registers.ax = 0x0200;
  pc::CallPlayerKit(registers);
}

}  // namespace

MusicPlayer::MusicPlayer() {
  SongOwned = false;
  Playing = false;
  Song = pc::FarPointer{};
  // Detect with base port 0: the kit probes its own list. The result is not needed: without a
  // card the kit plays to ports nobody answers.
  pc::Registers registers;
  registers.ax = 0x0400;
  registers.bx = 0;
  pc::CallPlayerKit(registers);
  DelayMs(30);
}

MusicPlayer::~MusicPlayer() {
  if (Playing) KitStop();
  if (SongOwned) ReleaseSong();
}

void MusicPlayer::SetSong(pc::FarPointer song) {
  if (Playing) {
    KitStop();
    Playing = false;
  }
  if (SongOwned) ReleaseSong();
  SongOwned = false;
  Song = song;
}

void MusicPlayer::Play() {
  if (Playing) return;
  if (Song == pc::FarPointer{}) return;
  // ES:SI the module, BL = 0 play inside the tick, BH = 0 do not pass the tick on.
  pc::Registers registers;
  registers.ax = 0x0000;
  registers.es = Song.segment;
  registers.si = Song.offset;
  registers.bx = 0x0000;
  pc::CallPlayerKit(registers);
  Playing = true;
}

void MusicPlayer::ReleaseSong() {
  pc::FreeMem(SongBlock, SongSize);
  SongBlock = nullptr;
}
