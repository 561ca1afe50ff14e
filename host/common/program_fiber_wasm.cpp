// SPDX-License-Identifier: GPL-2.0-or-later
// The fiber in WebAssembly: emscripten's fibers over Asyncify. A suspended fiber is its
// emscripten_fiber_t, the Asyncify stack that holds the locals of its unwound frames, and the used
// part of its C stack (what the frames keep in memory); all three lie in linear memory and are
// saved and put back in place.
//
// A swap unwinds the caller's whole call stack back to JavaScript and rewinds the other side
// from there, so a wasm export that resumes the fiber returns no usable value to its JavaScript
// caller: such an export hands its results on some other way.
#include <emscripten/fiber.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

#include "host/common/program_fiber.h"

namespace host {

namespace {

// Room for the locals of every unwound frame: the program's, the machine's and the session's on
// the fiber, and on the host's side its own frames down to Resume.
constexpr std::size_t kAsyncifyStackSize = 128 * 1024;

// What SaveSuspended writes before the stacks' bytes.
struct SavedHeader {
  emscripten_fiber_t fiber;
  std::size_t c_stack_bytes;
  std::size_t asyncify_stack_bytes;
  bool finished;
};

}  // namespace

struct ProgramFiber::Backend {
  Body body = nullptr;
  void* context = nullptr;
  emscripten_fiber_t host{};
  emscripten_fiber_t fiber{};
  std::unique_ptr<std::uint8_t[]> c_stack;
  std::size_t c_stack_size = 0;
  std::unique_ptr<std::uint8_t[]> asyncify_stack;
  std::unique_ptr<std::uint8_t[]> host_asyncify_stack;
  bool started = false;
  bool inside = false;
  bool finished = false;
  std::exception_ptr escaped;  // an exception that left the body, rethrown by Resume

  // The fiber's first frame. A fiber's entry must never return in emscripten, so when the body
  // has, the fiber goes back to the host for good; it is never resumed again.
  static void Enter(void* backend_pointer) {
    auto* backend = static_cast<Backend*>(backend_pointer);
    try {
      backend->body(backend->context);
    } catch (...) {
      backend->escaped = std::current_exception();
    }
    backend->finished = true;
    backend->inside = false;
    emscripten_fiber_swap(&backend->fiber, &backend->host);
    __builtin_trap();
  }
};

ProgramFiber::ProgramFiber(Body body, void* context, std::size_t stack_size)
    : backend_(std::make_unique<Backend>()) {
  Backend& backend = *backend_;
  backend.body = body;
  backend.context = context;
  // The C stack grows down and must stay 16-byte aligned at its base.
  backend.c_stack_size = stack_size & ~std::size_t{15};
  backend.c_stack = std::make_unique<std::uint8_t[]>(backend.c_stack_size + 16);
  backend.asyncify_stack = std::make_unique<std::uint8_t[]>(kAsyncifyStackSize);
  backend.host_asyncify_stack = std::make_unique<std::uint8_t[]>(kAsyncifyStackSize);
  auto* aligned_stack = reinterpret_cast<std::uint8_t*>(
      (reinterpret_cast<std::uintptr_t>(backend.c_stack.get()) + 15) & ~std::uintptr_t{15});
  emscripten_fiber_init(&backend.fiber, &Backend::Enter, &backend, aligned_stack,
                        backend.c_stack_size, backend.asyncify_stack.get(), kAsyncifyStackSize);
}

ProgramFiber::~ProgramFiber() = default;

bool ProgramFiber::Resume() {
  Backend& backend = *backend_;
  if (backend.inside) throw std::logic_error("ProgramFiber::Resume called from inside the fiber");
  if (backend.finished) return true;
  // The host's side is taken as it stands at each resume: its Asyncify stack is empty again
  // once it has been rewound.
  emscripten_fiber_init_from_current_context(&backend.host, backend.host_asyncify_stack.get(),
                                             kAsyncifyStackSize);
  backend.started = true;
  backend.inside = true;
  emscripten_fiber_swap(&backend.host, &backend.fiber);
  if (backend.escaped) std::rethrow_exception(std::exchange(backend.escaped, nullptr));
  return backend.finished;
}

void ProgramFiber::Yield() {
  Backend& backend = *backend_;
  if (!backend.inside) throw std::logic_error("ProgramFiber::Yield called from outside the fiber");
  backend.inside = false;
  emscripten_fiber_swap(&backend.fiber, &backend.host);
  backend.inside = true;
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

void ProgramFiber::SaveSuspended(std::vector<std::uint8_t>& out) const {
  const Backend& backend = *backend_;
  if (!backend.started || backend.inside)
    throw std::logic_error("ProgramFiber::SaveSuspended needs a fiber that has yielded");
  SavedHeader header{};
  header.fiber = backend.fiber;
  const auto* c_top = static_cast<const std::uint8_t*>(backend.fiber.stack_ptr);
  const auto* c_base = static_cast<const std::uint8_t*>(backend.fiber.stack_base);
  const auto* asyncify_start = backend.asyncify_stack.get();
  const auto* asyncify_end =
      static_cast<const std::uint8_t*>(backend.fiber.asyncify_data.stack_ptr);
  header.c_stack_bytes = static_cast<std::size_t>(c_base - c_top);
  header.asyncify_stack_bytes = static_cast<std::size_t>(asyncify_end - asyncify_start);
  header.finished = backend.finished;
  const std::size_t start = out.size();
  out.resize(start + sizeof header + header.c_stack_bytes + header.asyncify_stack_bytes);
  std::uint8_t* place = out.data() + start;
  std::memcpy(place, &header, sizeof header);
  place += sizeof header;
  std::memcpy(place, c_top, header.c_stack_bytes);
  place += header.c_stack_bytes;
  std::memcpy(place, asyncify_start, header.asyncify_stack_bytes);
}

void ProgramFiber::RestoreSuspended(std::span<const std::uint8_t> saved) {
  Backend& backend = *backend_;
  if (backend.inside)
    throw std::logic_error("ProgramFiber::RestoreSuspended from inside the fiber");
  SavedHeader header{};
  if (saved.size() < sizeof header) throw std::runtime_error("the saved fiber is cut short");
  std::memcpy(&header, saved.data(), sizeof header);
  if (saved.size() != sizeof header + header.c_stack_bytes + header.asyncify_stack_bytes ||
      header.fiber.stack_base != backend.fiber.stack_base ||
      header.fiber.asyncify_data.stack_limit != backend.fiber.asyncify_data.stack_limit)
    throw std::runtime_error("the saved fiber is not one of this fiber");
  const std::uint8_t* place = saved.data() + sizeof header;
  std::memcpy(header.fiber.stack_ptr, place, header.c_stack_bytes);
  place += header.c_stack_bytes;
  std::memcpy(backend.asyncify_stack.get(), place, header.asyncify_stack_bytes);
  backend.fiber = header.fiber;
  backend.finished = header.finished;
  backend.started = true;
}

}  // namespace host
