// What other stand-ins need of the window stand-in, and nothing the engine sees: the SDL window behind
// an HWND (for presenting) and whether we run without a display.
#pragma once

#include "win32/types.h"

struct SDL_Window;

namespace plat {

// The SDL window of a live HWND, or null (unknown handle, destroyed window, or no window system).
SDL_Window* SdlWindowOf(HWND hwnd);

// True when there is no display to show anything on (no DISPLAY or WAYLAND_DISPLAY, or CI is set,
// or SDL runs on its dummy or offscreen video driver). Presenting then never waits for a refresh.
bool IsHeadless();

}  // namespace plat
