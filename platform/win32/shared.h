// What other stand-ins need of the window stand-in, and nothing the engine sees: the SDL window behind
// an HWND (for presenting), whether we run without a display, and the headless driver policy that the
// program's main and the tests share.
#pragma once

#include "win32/types.h"

struct SDL_Window;

namespace plat {

// The SDL window of a live HWND, or null (unknown handle, destroyed window, or no window system).
SDL_Window* SdlWindowOf(HWND hwnd);

// True when there is no display to show anything on (no DISPLAY or WAYLAND_DISPLAY, or CI is set,
// or SDL runs on its dummy or offscreen video driver). Presenting then never waits for a refresh.
bool IsHeadless();

// With no display (neither DISPLAY nor WAYLAND_DISPLAY set) or under CI, makes SDL use its dummy video
// and audio drivers, unless SDL_VIDEODRIVER / SDL_AUDIODRIVER already name one. Call before SDL starts.
void ApplyHeadlessPolicy();

}  // namespace plat
