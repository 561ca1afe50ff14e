// SPDX-License-Identifier: GPL-2.0-or-later
// The music player object: holds the song and the playing state and drives the HSC player kit,
// which plays the song from the BIOS timer tick while the intro runs.
#pragma once

#include <cstdint>

#include "pc/program_interface/memory.h"

class MusicPlayer {
 public:
  // Init: no song, not playing; finds the sound card.
  MusicPlayer();
  // Done: stops a playing song and releases an owned one.
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Stops a playing song and takes the new one; does not start it.
  void SetSong(pc::FarPointer song);
  // Starts the song unless it is already playing or there is none.
  void Play();

  pc::FarPointer Song;  // 0000:0000 when no song is set
  bool SongOwned = false;
  std::uint16_t SongSize = 0;
  bool Playing = false;

 private:
  void ReleaseSong();

  // The heap block behind an owned song. The program never owns one: its song is built-in data.
  std::uint8_t* SongBlock = nullptr;
};
