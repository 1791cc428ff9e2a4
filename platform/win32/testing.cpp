// The test surface's event injection, built as the SDL events a real display would send and queued for
// the same translation, and plat::ResetAll, which puts every concern back to its state at start.
#include "win32/testing.h"

#include <SDL.h>
#include <cstring>

#include "win32/internal.h"
#include "win32/modules.h"

namespace plat {
namespace {

// Turns each test call into a zeroed SDL_Event with its type, target window ID and details set,
// then hands it to win32::Inject. The ID and the mouse coordinates both come from the window
// chosen here, so they agree. InjectMessage skips SDL and posts straight to the message queue, and
// ResetAll calls the reset of each concern in turn.
win32::WindowRecord* TargetOf(HWND hwnd) { return hwnd ? win32::LiveWindow(hwnd) : win32::LatestWindow(); }

uint32_t IdOf(HWND hwnd) {
  win32::WindowRecord* w = TargetOf(hwnd);
  // With no live target the event is still injected, carrying window ID 0.
  return w ? w->id : 0;
}

void InjectWindowEvent(Uint8 event, HWND hwnd) {
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = IdOf(hwnd);
  e.window.event = event;
  win32::Inject(e);
}

// Client coordinates to the SDL window's pixels, which the translation maps back.
POINT SdlPoint(HWND hwnd, int x, int y) {
  win32::WindowRecord* w = TargetOf(hwnd);
  // Without a window there is nothing to convert by, so the coordinates pass through unchanged.
  return w ? win32::SdlFromClient(*w, x, y) : POINT{x, y};
}

}  // namespace

void InjectKey(int scancode, int keycode, bool down, bool repeat, unsigned mods, HWND hwnd) {
  SDL_Event e = {};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = IdOf(hwnd);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = (SDL_Scancode)scancode;
  // The key code is derived from the scan code when the caller gives 0, which InjectVirtualKey
  // relies on.
  e.key.keysym.sym = keycode ? keycode : SDL_GetKeyFromScancode((SDL_Scancode)scancode);
  e.key.keysym.mod = (Uint16)mods;
  win32::Inject(e);
}

void InjectVirtualKey(BYTE vk, bool down, bool repeat, HWND hwnd) {
  InjectKey(win32::ScancodeOfVirtualKey(vk), 0, down, repeat, 0, hwnd);
}

void InjectText(const char* utf8, HWND hwnd) {
  SDL_Event e = {};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = IdOf(hwnd);
  // The event was zeroed and the last byte is never written, so the text stays terminated; longer
  // input is cut by bytes.
  strncpy(e.text.text, utf8 ? utf8 : "", sizeof e.text.text - 1);
  win32::Inject(e);
}

void InjectMouseMove(int x, int y, HWND hwnd) {
  SDL_Event e = {};
  // The conversion must use the same hwnd as the ID below, or the translation would map the point
  // back through another window.
  POINT p = SdlPoint(hwnd, x, y);
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = IdOf(hwnd);
  e.motion.x = p.x;
  e.motion.y = p.y;
  win32::Inject(e);
}

void InjectMouseButton(int button, bool down, int clicks, int x, int y, HWND hwnd) {
  SDL_Event e = {};
  POINT p = SdlPoint(hwnd, x, y);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = IdOf(hwnd);
  e.button.button = (Uint8)button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = (Uint8)clicks;
  e.button.x = p.x;
  e.button.y = p.y;
  win32::Inject(e);
}

void InjectMouseWheel(float notches, bool flipped, HWND hwnd) {
  SDL_Event e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = IdOf(hwnd);
  // The cast drops the fraction toward zero, so 0.5 gives 0 and -1.5 gives -1; preciseY keeps the
  // full value.
  e.wheel.y = (Sint32)notches;
  e.wheel.preciseY = notches;
  // Flipping only marks the direction; the sign of both values stays as the caller gave it.
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  win32::Inject(e);
}

void InjectFocus(bool gained, HWND hwnd) {
  InjectWindowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST, hwnd);
}
void InjectMinimise(HWND hwnd) { InjectWindowEvent(SDL_WINDOWEVENT_MINIMIZED, hwnd); }
void InjectRestore(HWND hwnd) { InjectWindowEvent(SDL_WINDOWEVENT_RESTORED, hwnd); }
void InjectCloseRequest(HWND hwnd) { InjectWindowEvent(SDL_WINDOWEVENT_CLOSE, hwnd); }
void InjectExposure(HWND hwnd) { InjectWindowEvent(SDL_WINDOWEVENT_EXPOSED, hwnd); }

void InjectQuitRequest() {
  SDL_Event e = {};
  e.type = SDL_QUIT;
  win32::Inject(e);
}

void InjectMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null doesn't mean the latest window here: the queue marks input without a window as
  // state-only, so PeekMessageA applies it to the key state when removing messages and never
  // returns it.
  win32::PostInput(hwnd, message, wParam, lParam);
}

void ResetAll() {
  win32::ResetQueue();
  win32::ResetEvents();
  win32::ResetMouse();
  win32::ResetKeyboard();
  win32::ResetWindows();  // after the keyboard: it reads the lock keys again
  win32::ResetMessageBoxes();
  win32::ResetFiles();
  win32::ResetClock();
  // Drops the version and memory overrides, so later queries read the running system again.
  win32::ResetSysInfo();
  win32::ResetFolders();
  // Clears load counts and hidden names together, so a test must load its modules again before
  // looking up symbols.
  ResetModules();
}

}  // namespace plat
