// Whether there is a display, and the policy that picks SDL's dummy drivers when there is none.
#include <SDL.h>
#include <cstdlib>
#include <cstring>

#include "win32/shared.h"

namespace plat {
namespace {

bool Set(const char* name) {
  const char* v = getenv(name);
  return v && *v;
}

bool NoDisplayOrCi() { return (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) || Set("CI"); }

bool IsDummyDriver(const char* driver) {
  return driver && (strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0);
}

}  // namespace

void ApplyHeadlessPolicy() {
  if (!NoDisplayOrCi()) return;
  if (!Set("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (!Set("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
}

bool IsHeadless() {
  if (NoDisplayOrCi()) return true;
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : getenv("SDL_VIDEODRIVER");
  return IsDummyDriver(driver);
}

}  // namespace plat
