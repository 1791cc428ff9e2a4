// Headless runs: only asked for explicitly, by VQ_HEADLESS=1 in the environment (the tests set it),
// which picks SDL's dummy drivers, or by naming one in SDL_VIDEODRIVER. Windows then need no display.
// Otherwise a program uses the display it has, in CI too, and one without a display cannot make its
// window (not even on a driver SDL falls back to that shows nothing).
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

// VQ_HEADLESS set to anything but empty or 0.
bool HeadlessVariable() {
  const char* v = getenv("VQ_HEADLESS");
  return v && *v && strcmp(v, "0") != 0;
}

bool IsDummyDriver(const char* driver) {
  return driver && (strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0);
}

}  // namespace

bool HeadlessRequested() { return HeadlessVariable() || IsDummyDriver(getenv("SDL_VIDEODRIVER")); }

void ApplyHeadlessPolicy() {
  if (!HeadlessVariable()) return;
  if (!Set("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (!Set("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
}

bool IsHeadless() {
  return HeadlessRequested() || (SDL_WasInit(SDL_INIT_VIDEO) && IsDummyDriver(SDL_GetCurrentVideoDriver()));
}

}  // namespace plat
