// SPDX-License-Identifier: GPL-2.0-or-later
// The program's call into the player kit: a far call to the kit's entry.
#include "pc/core/machine.h"
#include "pc/hsc/hsc_player_kit.h"
#include "pc/program_interface/player_kit.h"

namespace pc {

void CallPlayerKit(Registers& registers) {
  CurrentMachine().CallFar(kPlayerKitEntry, registers);
}

}  // namespace pc
