// SPDX-License-Identifier: GPL-2.0-or-later
// AdPlug's HSC player as the kit keeps it, with its fields listed for checkpoints.
#pragma once

#include <adplug/hsc.h>

#include "pc/core/machine_state.h"

namespace pc {

class KitPlayer : public ChscPlayer {
 public:
  using ChscPlayer::ChscPlayer;

  // Every field of the player but its chip, which is the kit's, and AdPlug's database, which is
  // the library's.
  void SerializeState(StateSerializer& state) {
    state(channel);
    state(instr);
    state(song);
    state(patterns);
    state(pattpos);
    state(songpos);
    state(pattbreak);
    state(songend);
    state(mode6);
    state(bd);
    state(fadein);
    state(speed);
    state(del);
    state(adl_freq);
    state(mtkmode);
  }
};

// Only the listing above is added: the player's fields are all its base's.
static_assert(sizeof(KitPlayer) == sizeof(ChscPlayer));

}  // namespace pc
