// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's checkpoints: a header that tells whose and how long they are, the core's state,
// then each component's part; and the one way a checkpoint's bytes are refused.
#include "pc/core/machine_state.h"

#include <cstddef>
#include <stdexcept>

#include "pc/core/machine.h"

namespace pc {
namespace {

constexpr std::array<char, 8> kStateMagic = {'V', 'R', 'N', 'K', 'S', 'T', 'A', 'T'};
constexpr std::uint32_t kStateFormat = 1;

struct StateHeader {
  std::array<char, 8> magic;
  std::uint32_t format;
  std::uint32_t component_count;
  std::uint64_t machine_serial;
  std::uint64_t size;  // of the whole checkpoint
  std::uint32_t timed_device_count;
  std::uint32_t reserved;
};
static_assert(std::has_unique_object_representations_v<StateHeader>);

}  // namespace

void StateSerializer::Fail(const char* what) {
  throw std::runtime_error(std::string("machine state: ") + what);
}

void Machine::SaveState(std::vector<std::uint8_t>& out) const {
  out.clear();
  StateSerializer state = StateSerializer::Saving(out);
  // Saving only reads the fields: the one list serves both ways.
  const_cast<Machine*>(this)->SerializeState(state);
  const std::uint64_t size = out.size();
  std::memcpy(out.data() + offsetof(StateHeader, size), &size, sizeof size);
}

void Machine::LoadState(std::span<const std::uint8_t> in) {
  // Everything that can be told before a byte is put back is checked here, so that a refused
  // checkpoint leaves the machine as it was.
  StateHeader header{};
  if (in.size() < sizeof header) StateSerializer::Fail("a checkpoint cut short");
  std::memcpy(&header, in.data(), sizeof header);
  if (header.magic != kStateMagic) StateSerializer::Fail("not a machine checkpoint");
  if (header.format != kStateFormat) StateSerializer::Fail("a checkpoint of another format");
  // The same machine with parts attached since is another machine too.
  if (header.machine_serial != serial_ || header.component_count != components_.size() ||
      header.timed_device_count != timed_.size())
    StateSerializer::Fail("a checkpoint of another machine");
  if (header.size > in.size()) StateSerializer::Fail("a checkpoint cut short");
  if (header.size < in.size()) StateSerializer::Fail("bytes after the checkpoint's end");
  StateSerializer state = StateSerializer::Loading(in);
  SerializeState(state);
  if (!state.at_end()) StateSerializer::Fail("bytes after the checkpoint's end");
  stop_requested_ = false;
  stop_reason_.clear();
}

void Machine::SerializeState(StateSerializer& state) {
  StateHeader header{kStateMagic,
                     kStateFormat,
                     static_cast<std::uint32_t>(components_.size()),
                     serial_,
                     0,
                     static_cast<std::uint32_t>(timed_.size()),
                     0};
  state(header);
  state(now_ps_);
  state(next_due_ps_);
  state(steady_read_);
  // A checkpoint taken inside Run, loaded after Run has returned, puts the run back: stops must
  // end it again.
  state(running_);
  for (Timed& timed : timed_) state(timed.due_ps);  // as many as the header says
  interrupts_.SerializeState(state);
  timer_.SerializeState(state);
  keyboard_.SerializeState(state);
  state.AlignToPage();
  memory_.SerializeState(state);
  for (const auto& component : components_) {
    state.AlignToPage();
    component->SerializeState(state);
  }
}

}  // namespace pc
