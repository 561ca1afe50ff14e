// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up probe for bench/run_all, preloaded into vornask: notes the wall-clock time of the first
// present that follows a picture upload (the first machine frame on screen) in the file that
// VORNASK_PROBE_OUT names, whether SDL's renderer shows it or a shared-memory put into the window
// does (then the flush that sends it). The product has no such switch.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

bool picture_uploaded = false;
bool present_noted = false;

template <class Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

void NotePresent() {
  if (!picture_uploaded || present_noted) return;
  present_noted = true;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* path = std::getenv("VORNASK_PROBE_OUT");
  std::FILE* out = path ? std::fopen(path, "w") : nullptr;
  if (out == nullptr) return;
  std::fprintf(out, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
  std::fclose(out);
}

}  // namespace

// SDL's own signatures, with its handle types as opaque pointers.
extern "C" int SDL_UpdateTexture(void* texture, const void* rect, const void* pixels, int pitch) {
  static auto* real = Next<int(void*, const void*, const void*, int)>("SDL_UpdateTexture");
  picture_uploaded = true;
  return real(texture, rect, pixels, pitch);
}

extern "C" int SDL_LockTexture(void* texture, const void* rect, void** pixels, int* pitch) {
  static auto* real = Next<int(void*, const void*, void**, int*)>("SDL_LockTexture");
  picture_uploaded = true;
  return real(texture, rect, pixels, pitch);
}

extern "C" void SDL_RenderPresent(void* renderer) {
  static auto* real = Next<void(void*)>("SDL_RenderPresent");
  real(renderer);
  NotePresent();
}

namespace {
bool put_sent = false;
}  // namespace

// The window puts its scaled picture straight into itself: a shared-memory put is the present,
// on screen once the request leaves, with the flush or sync that follows it.
extern "C" int XShmPutImage(void* display, unsigned long drawable, void* gc, void* image,
                            int source_x, int source_y, int x, int y, unsigned width,
                            unsigned height, int send_event) {
  static auto* real =
      Next<int(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned, int)>(
          "XShmPutImage");
  picture_uploaded = true;
  put_sent = true;
  return real(display, drawable, gc, image, source_x, source_y, x, y, width, height, send_event);
}

extern "C" int XFlush(void* display) {
  static auto* real = Next<int(void*)>("XFlush");
  const int result = real(display);
  if (put_sent) NotePresent();
  return result;
}

extern "C" int XSync(void* display, int discard) {
  static auto* real = Next<int(void*, int)>("XSync");
  const int result = real(display, discard);
  if (put_sent) NotePresent();
  return result;
}
