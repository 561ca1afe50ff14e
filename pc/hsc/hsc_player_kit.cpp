// SPDX-License-Identifier: GPL-2.0-or-later
// The player kit's functions, its tick handler and its card detection.
#include "pc/hsc/hsc_player_kit.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "pc/core/machine.h"
#include "pc/hsc/hsc_module.h"
#include "pc/hsc/kit_player.h"
#include "pc/hsc/memory_file_provider.h"

namespace pc {
namespace {

constexpr int kUserTickVector = 0x1C;
// Short enough to need no heap in any string implementation: the name lives through the load,
// across the machine time its rewind takes.
constexpr const char* kModuleName = "m.hsc";
constexpr std::uint32_t kConventionalMemoryEnd = 0xA0000;

// The code at the kit's entry: it also tells which kit sits there.
struct KitEntry {
  HscPlayerKit* kit;
  void operator()(Registers& registers) const { kit->Call(registers); }
};

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

}  // namespace

HscPlayerKit::HscPlayerKit(Machine& machine)
    : machine_(machine),
      output_(machine),
      player_(std::make_unique<KitPlayer>(&output_)),
      loading_(std::make_unique<KitPlayer>(&output_)),
      module_(kHscMaxModuleBytes) {
  InterruptController& interrupts = machine_.interrupts();
  interrupts.RegisterCode(kPlayerKitEntry, KitEntry{this});
  interrupts.RegisterCode(kPlayerKitTickHandler, [this](Registers& registers) { Tick(registers); });
}

HscPlayerKit::~HscPlayerKit() = default;

HscPlayerKit* HscPlayerKit::On(Machine& machine) {
  const InterruptHandler* code = machine.interrupts().CodeAt(kPlayerKitEntry);
  if (code == nullptr) return nullptr;
  const KitEntry* entry = code->target<KitEntry>();
  return entry ? entry->kit : nullptr;
}

void HscPlayerKit::Call(Registers& registers) {
  switch (registers.ah()) {
    case 0:
      Start(registers);
      break;
    case 2:
      if (machine_.logging()) machine_.Log("player kit: stop");
      Stop();
      break;
    case 4:
      Detect(registers);
      break;
    default:
      Refuse(registers, "function " + std::to_string(registers.ah()) + " is not provided");
      break;
  }
}

void HscPlayerKit::Refuse(Registers& registers, const std::string& why) {
  machine_.Log("player kit: " + why);
  registers.carry = true;
}

void HscPlayerKit::Start(Registers& registers) {
  const FarPointer module_address{registers.es, registers.si};
  if (machine_.logging())
    machine_.Log("player kit: start " + Hex4(registers.es) + ":" + Hex4(registers.si));
  if (registers.bl() != 0) {
    Refuse(registers, "polled playing (BL not 0) is not provided");
    return;
  }
  Stop();

  // The kit is given only an address: it takes as much as the largest module, or what there is
  // up to the end of conventional memory. Patterns beyond the module's own are then whatever
  // memory follows it, as on the DOS machine; the song's order list never plays them.
  const std::uint32_t start = module_address.linear();
  const std::size_t size =
      start >= kConventionalMemoryEnd
          ? 0
          : std::min<std::size_t>(kHscMaxModuleBytes, kConventionalMemoryEnd - start);
  if (size < kHscMinModuleBytes) {
    Refuse(registers, "no module fits at " + Hex4(registers.es) + ":" + Hex4(registers.si));
    return;
  }
  const std::span<std::uint8_t> module(module_.data(), size);
  for (std::size_t i = 0; i < size; ++i)
    module[i] = machine_.memory().Read(static_cast<std::uint32_t>(start + i));
  if (const std::optional<std::string> unsafe = FindUnsafePlay(module)) {
    Refuse(registers, "module not played: " + *unsafe);
    return;
  }

  // Loading rewinds the player, which resets the chip and sets up the channels.
  if (!loading_->load(kModuleName, MemoryFileProvider(module))) {
    Refuse(registers, "the module was not accepted");
    return;
  }
  // Both players write to output_: the copy keeps the chip it names.
  *player_ = *loading_;
  has_song_ = true;
  pass_tick_on_ = registers.bh() != 0;
  previous_tick_vector_ = machine_.GetVector(kUserTickVector);
  machine_.SetVector(kUserTickVector, kPlayerKitTickHandler);
  playing_ = true;
  registers.carry = false;
}

void HscPlayerKit::Stop() {
  if (!playing_) return;
  // The handler goes first, so that no tick plays on a silenced chip.
  machine_.SetVector(kUserTickVector, previous_tick_vector_);
  playing_ = false;
  output_.init();
}

void HscPlayerKit::Tick(Registers& registers) {
  if (playing_) {
    player_->update();
    ++ticks_played_;
  }
  if (pass_tick_on_) machine_.CallFar(previous_tick_vector_, registers);
}

void HscPlayerKit::Detect(Registers& registers) {
  bool found = false;
  std::uint16_t port = registers.bx;
  if (port != 0) {
    found = CardAnswersAt(port);
  } else {
    for (const std::uint16_t candidate : kProbePorts) {
      if (CardAnswersAt(candidate)) {
        port = candidate;
        found = true;
        break;
      }
    }
  }
  if (found) output_.set_base_port(port);
  registers.ax = found ? port : 0xFFFF;
  registers.carry = !found;
  if (machine_.logging())
    machine_.Log("player kit: detect " + Hex4(registers.bx) + " -> " +
                 (found ? Hex4(port) + "h" : std::string("no card")));
}

bool HscPlayerKit::CardAnswersAt(std::uint16_t port) {
  // The AdLib detection: timers reset, the status clear; timer 1 started at FFh, its flags set
  // after one step. A probe of its own, so that a song playing meanwhile keeps its port.
  PortOpl probe(machine_);
  probe.set_base_port(port);
  probe.write(0x04, 0x60);
  probe.write(0x04, 0x80);
  const std::uint8_t idle = probe.ReadStatus();
  probe.write(0x02, 0xFF);
  probe.write(0x04, 0x21);
  for (int i = 0; i < kDetectionWaitReads; ++i) probe.ReadStatus();
  const std::uint8_t expired = probe.ReadStatus();
  probe.write(0x04, 0x60);
  probe.write(0x04, 0x80);
  return (idle & 0xE0) == 0x00 && (expired & 0xE0) == 0xC0;
}

void HscPlayerKit::SerializeState(StateSerializer& state) {
  state(output_);
  state(*player_);
  state(*loading_);
  state(has_song_);
  state(playing_);
  state(pass_tick_on_);
  state(previous_tick_vector_);
  state(ticks_played_);
}

int HscPlayerKit::order_position() const {
  return has_song_ ? static_cast<int>(player_->getorder()) : 0;
}

int HscPlayerKit::row() const {
  return has_song_ ? static_cast<int>(player_->getrow()) : 0;
}

}  // namespace pc
