// SPDX-License-Identifier: GPL-2.0-or-later
// The parts of a PC, attached in the order their ports and vectors must be set up.
#include "pc/build_machine.h"

#include "pc/adlib/adlib_card.h"
#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "pc/hsc/hsc_player_kit.h"
#include "pc/vga/vga.h"
#include "pc/vga/video_bios.h"

namespace pc {

std::unique_ptr<Machine> BuildMachine(const MachineProfile& profile,
                                      std::unique_ptr<OplCore> sound_core) {
  auto machine = std::make_unique<Machine>(profile);
  machine->Attach(std::make_unique<Bios>(*machine));
  machine->Attach(std::make_unique<Dos>(*machine));
  // The EGA profile is the same chip; only its BIOS lacks the VGA's functions.
  Vga* vga = machine->Attach(std::make_unique<Vga>(*machine));
  machine->Attach(std::make_unique<VideoBios>(*machine, *vga));
  if (profile.adlib) {
    auto card = sound_core ? std::make_unique<AdlibCard>(*machine, std::move(sound_core))
                           : std::make_unique<AdlibCard>(*machine);
    machine->Attach(std::move(card));
  }
  machine->Attach(std::make_unique<HscPlayerKit>(*machine));  // linked into the program
  return machine;
}

}  // namespace pc
