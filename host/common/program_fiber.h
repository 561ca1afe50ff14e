// SPDX-License-Identifier: GPL-2.0-or-later
// A stack of its own for the machine's run, so that the run can stop in the host session's step,
// give the host its turn, and be saved and put back as it stood (checkpoints). One interface, one
// file per backend: ucontext natively (program_fiber_native.cpp), emscripten's fibers in the page
// (program_fiber_wasm.cpp); CMake picks one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace host {

class ProgramFiber {
 public:
  using Body = void (*)(void* context);

  // A fiber that will run body(context) on a stack of `stack_size` bytes; nothing runs yet.
  ProgramFiber(Body body, void* context, std::size_t stack_size);
  ~ProgramFiber();
  ProgramFiber(const ProgramFiber&) = delete;
  ProgramFiber& operator=(const ProgramFiber&) = delete;

  // From outside: runs the fiber until it yields or its body returns; true when it returned.
  bool Resume();
  // From inside the body: back to the Resume that ran it.
  void Yield();

  bool inside() const;     // the fiber is running now (called from its body)
  bool finished() const;   // its body has returned
  bool suspended() const;  // it yielded and has not been resumed since

  // While suspended: the fiber as it stands (its registers and the used part of its stack),
  // appended to `out`; and the same put back, into this same fiber, which then stands where it
  // stood when saved (finished or not as it was then).
  void SaveSuspended(std::vector<std::uint8_t>& out) const;
  void RestoreSuspended(std::span<const std::uint8_t> saved);

 private:
  struct Backend;
  std::unique_ptr<Backend> backend_;
};

}  // namespace host
