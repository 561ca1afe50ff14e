// Start-up probe for bench/run_all, preloaded into vornask: notes the wall-clock time of the first
// present that follows a picture upload (the first machine frame on screen) in the file that
// VORNASK_PROBE_OUT names. The product itself has no such switch.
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
