// What other stand-ins need of the window stand-in, and nothing the engine sees: the SDL window behind
// an HWND (for presenting), whether this is a headless run, and the headless driver policy that the
// program's main and the tests share.
#pragma once

#include "win32/types.h"

struct SDL_Window;

namespace plat {

// The SDL window of a live HWND, or null (unknown handle, destroyed window, or no window system).
SDL_Window* SdlWindowOf(HWND hwnd);

// True when a headless run was asked for (VQ_HEADLESS=1, or SDL_VIDEODRIVER naming the dummy or
// offscreen driver): windows then need no display.
bool HeadlessRequested();

// True when nothing is shown: a headless run, or SDL on its dummy or offscreen video driver.
// Presenting then never waits for a refresh.
bool IsHeadless();

// For a headless run (VQ_HEADLESS=1) makes SDL use its dummy video and audio drivers, unless
// SDL_VIDEODRIVER / SDL_AUDIODRIVER already name one. Call before SDL starts.
void ApplyHeadlessPolicy();

}  // namespace plat
