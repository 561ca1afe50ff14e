// SPDX-License-Identifier: GPL-2.0-or-later
// The HSC player kit linked into the program: one far entry point with the function code in AH,
// an HSC-Tracker module player (AdPlug's) run from the BIOS user tick, int 1Ch, and output to
// the AdLib card through the I/O ports.
//
//   AH = 0  start: ES:SI the module, BL = 0 play inside the tick, BH = 0 do not pass the tick on
//           (a song playing is stopped first; chip and position reset; handler on int 1Ch)
//   AH = 2  stop: if playing, the old int 1Ch vector back, then the chip silenced
//   AH = 4  detect: BX the base port to test, 0 = the kit's list (388h first); carry clear and
//           AX = the port found, which receives all later output, or carry set and AX = FFFFh
//   other   not provided: carry set, a log line
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/core/devices.h"
#include "pc/core/registers.h"
#include "pc/hsc/port_opl.h"
#include "pc/program_interface/player_kit.h"

namespace pc {

class KitPlayer;
class Machine;

// Beside the kit's entry (kPlayerKitEntry) in the program's code area.
inline constexpr FarPointer kPlayerKitTickHandler{0x0800, 0x1110};

class HscPlayerKit : public Component {
 public:
  static constexpr std::uint16_t kProbePorts[] = {0x388, 0x218, 0x228, 0x238, 0x248,
                                                  0x258, 0x268, 0x278, 0x288};
  // Status reads while timer 1 runs its one 80 us step in the detection.
  static constexpr int kDetectionWaitReads = 100;

  explicit HscPlayerKit(Machine& machine);
  ~HscPlayerKit() override;

  // The kit linked into the program that runs on `machine`, if any.
  static HscPlayerKit* On(Machine& machine);

  void Call(Registers& registers);

  bool playing() const { return playing_; }
  std::uint16_t base_port() const { return output_.base_port(); }
  // Ticks the handler has played since power-on.
  std::int64_t ticks_played() const { return ticks_played_; }
  // The order position and row the next row is played from (after the last tick's advance).
  int order_position() const;
  int row() const;

  void SerializeState(StateSerializer& state) override;

 private:
  void Start(Registers& registers);
  void Stop();
  void Detect(Registers& registers);
  bool CardAnswersAt(std::uint16_t port);
  void Tick(Registers& registers);
  void Refuse(Registers& registers, const std::string& why);

  Machine& machine_;
  PortOpl output_;
  // Fixed for the kit's life, since a start passes machine time inside the player (its rewind
  // writes the chip), where a checkpoint may fall: the player that plays, the one a start loads
  // before it is accepted, and the module's copy they load from.
  std::unique_ptr<KitPlayer> player_;
  std::unique_ptr<KitPlayer> loading_;
  std::vector<std::uint8_t> module_;
  bool has_song_ = false;  // whether player_ holds an accepted song
  bool playing_ = false;
  bool pass_tick_on_ = false;
  FarPointer previous_tick_vector_;
  std::int64_t ticks_played_ = 0;
};

}  // namespace pc
