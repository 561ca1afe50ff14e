// SPDX-License-Identifier: GPL-2.0-or-later
// The fiber on ucontext: a stack of its own on the heap, switched to and from with swapcontext,
// saved as its context and the used part of its stack. Under AddressSanitizer every switch is
// announced, so that the sanitizer follows the stack in use.
#include <ucontext.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

#include "host/common/program_fiber.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNASK_FIBER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VORNASK_FIBER_ASAN 1
#endif

#ifdef VORNASK_FIBER_ASAN
#include <dlfcn.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace host {
namespace {

// Below the deepest local of the yielding function lie only swapcontext's return address and
// the red zone; this much more is copied so that nothing live is left out.
constexpr std::size_t kBelowYieldMargin = 512;

#ifdef VORNASK_FIBER_ASAN
// The sanitizer's own swapcontext warns on stderr, once in each process, that it cannot follow
// the switch: every switch here is announced to it, so the C library's is called past it, and
// the programs' stderr stays theirs in the sanitizer's build too.
int SwitchContext(ucontext_t* from, const ucontext_t* to) {
  using SwapContext = int (*)(ucontext_t*, const ucontext_t*);
  static const auto library = reinterpret_cast<SwapContext>(dlsym(RTLD_NEXT, "swapcontext"));
  return library != nullptr ? library(from, to) : swapcontext(from, to);
}
#else
int SwitchContext(ucontext_t* from, const ucontext_t* to) {
  return swapcontext(from, to);
}
#endif

}  // namespace

struct ProgramFiber::Backend {
  Body body = nullptr;
  void* context = nullptr;
  std::unique_ptr<std::uint8_t[]> stack;
  std::size_t stack_size = 0;
  ucontext_t fiber_context{};
  ucontext_t caller_context{};
  bool started = false;
  bool inside = false;
  bool finished = false;
  // The lowest address in use on the fiber's stack when it last yielded.
  std::uintptr_t yielded_at = 0;
  std::exception_ptr escaped;  // an exception that left the body, rethrown by Resume
#ifdef VORNASK_FIBER_ASAN
  void* fiber_fake_stack = nullptr;
  const void* caller_stack_bottom = nullptr;
  std::size_t caller_stack_size = 0;
#endif

  void SwitchToCaller() {
    volatile std::uint8_t deepest_local = 0;
    yielded_at = reinterpret_cast<std::uintptr_t>(&deepest_local) - kBelowYieldMargin;
    inside = false;
#ifdef VORNASK_FIBER_ASAN
    __sanitizer_start_switch_fiber(finished ? nullptr : &fiber_fake_stack, caller_stack_bottom,
                                   caller_stack_size);
#endif
    SwitchContext(&fiber_context, &caller_context);
#ifdef VORNASK_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fiber_fake_stack, &caller_stack_bottom, &caller_stack_size);
#endif
    inside = true;
  }

  std::size_t used_size() const {
    const auto bottom = reinterpret_cast<std::uintptr_t>(stack.get());
    return bottom + stack_size - std::max(yielded_at, bottom);
  }

  // ASan keeps the frames' red zones poisoned; the copy reads and writes them as plain bytes.
  void UnpoisonUsed() const {
#ifdef VORNASK_FIBER_ASAN
    __asan_unpoison_memory_region(stack.get() + stack_size - used_size(), used_size());
#endif
  }

  static void Entry(unsigned high, unsigned low) {
    auto* self = reinterpret_cast<Backend*>((static_cast<std::uintptr_t>(high) << 32) |
                                            static_cast<std::uintptr_t>(low));
#ifdef VORNASK_FIBER_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &self->caller_stack_bottom, &self->caller_stack_size);
#endif
    try {
      self->body(self->context);
    } catch (...) {
      self->escaped = std::current_exception();
    }
    self->finished = true;
    // A finished fiber is never switched to again unless a restore makes it unfinished.
    for (;;) self->SwitchToCaller();
  }
};

ProgramFiber::ProgramFiber(Body body, void* context, std::size_t stack_size)
    : backend_(std::make_unique<Backend>()) {
  backend_->body = body;
  backend_->context = context;
  backend_->stack_size = stack_size;
  // Not zeroed: only the pages the run touches are ever made.
  backend_->stack = std::make_unique_for_overwrite<std::uint8_t[]>(stack_size);
}

ProgramFiber::~ProgramFiber() = default;

bool ProgramFiber::Resume() {
  Backend& fiber = *backend_;
  if (fiber.inside) throw std::logic_error("a fiber resumed from inside itself");
  if (fiber.finished) return true;
  if (!fiber.started) {
    if (getcontext(&fiber.fiber_context) != 0) throw std::runtime_error("getcontext failed");
    fiber.fiber_context.uc_stack.ss_sp = fiber.stack.get();
    fiber.fiber_context.uc_stack.ss_size = fiber.stack_size;
    fiber.fiber_context.uc_link = nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(&fiber);
    makecontext(&fiber.fiber_context, reinterpret_cast<void (*)()>(&Backend::Entry), 2,
                static_cast<unsigned>(address >> 32), static_cast<unsigned>(address));
    fiber.started = true;
  }
  fiber.inside = true;
#ifdef VORNASK_FIBER_ASAN
  void* caller_fake_stack = nullptr;
  __sanitizer_start_switch_fiber(&caller_fake_stack, fiber.stack.get(), fiber.stack_size);
#endif
  SwitchContext(&fiber.caller_context, &fiber.fiber_context);
#ifdef VORNASK_FIBER_ASAN
  __sanitizer_finish_switch_fiber(caller_fake_stack, nullptr, nullptr);
#endif
  fiber.inside = false;
  if (fiber.escaped) std::rethrow_exception(std::exchange(fiber.escaped, nullptr));
  return fiber.finished;
}

void ProgramFiber::Yield() {
  if (!backend_->inside) throw std::logic_error("a fiber yielded from outside");
  backend_->SwitchToCaller();
}

bool ProgramFiber::inside() const {
  return backend_->inside;
}
bool ProgramFiber::finished() const {
  return backend_->finished;
}
bool ProgramFiber::suspended() const {
  return backend_->started && !backend_->inside && !backend_->finished;
}

namespace {

struct SavedHeader {
  std::uint64_t stack_size;
  std::uint64_t used_size;
  std::uint8_t finished;
};

}  // namespace

void ProgramFiber::SaveSuspended(std::vector<std::uint8_t>& out) const {
  const Backend& fiber = *backend_;
  if (!fiber.started || fiber.inside) throw std::logic_error("only a suspended fiber is saved");
  const SavedHeader header{fiber.stack_size, fiber.used_size(), fiber.finished};
  const auto append = [&out](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
  };
  append(&header, sizeof header);
  append(&fiber.yielded_at, sizeof fiber.yielded_at);
  append(&fiber.fiber_context, sizeof fiber.fiber_context);
  fiber.UnpoisonUsed();
  append(fiber.stack.get() + fiber.stack_size - header.used_size, header.used_size);
}

void ProgramFiber::RestoreSuspended(std::span<const std::uint8_t> saved) {
  Backend& fiber = *backend_;
  if (fiber.inside) throw std::logic_error("a fiber restored from inside itself");
  SavedHeader header{};
  const std::size_t fixed = sizeof header + sizeof fiber.yielded_at + sizeof fiber.fiber_context;
  if (saved.size() < fixed) throw std::runtime_error("a saved fiber cut short");
  std::memcpy(&header, saved.data(), sizeof header);
  if (header.stack_size != fiber.stack_size || saved.size() != fixed + header.used_size)
    throw std::runtime_error("a saved fiber of another stack");
  // The context is copied into the same object: the pointers it holds into itself (the saved
  // floating-point state) stay good.
  std::memcpy(&fiber.yielded_at, saved.data() + sizeof header, sizeof fiber.yielded_at);
  std::memcpy(&fiber.fiber_context, saved.data() + sizeof header + sizeof fiber.yielded_at,
              sizeof fiber.fiber_context);
  fiber.UnpoisonUsed();
  std::memcpy(fiber.stack.get() + fiber.stack_size - header.used_size, saved.data() + fixed,
              header.used_size);
  fiber.finished = header.finished != 0;
  fiber.started = true;
  fiber.escaped = nullptr;
}

}  // namespace host
