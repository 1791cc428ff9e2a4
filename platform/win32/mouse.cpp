// The mouse and the cursor: cursor position, client/screen conversions, PtInRect, WindowFromPoint,
// SetCursor, SetCursorPos, and capture (SDL's, so that motion outside the window keeps arriving).
#include <SDL.h>

#include "win32/internal.h"
#include "win32/shared.h"
#include "win32/testing.h"

namespace plat {
namespace win32 {
namespace {

struct MouseState {
  POINT cursor = {0, 0};  // screen position from the last mouse event or SetCursorPos
  bool overridden = false;
  HWND capture = nullptr;
  HCURSOR cursorShape = nullptr;
  bool hidden = false;
  std::vector<POINT> warps;
} g_mouse;

// On a display the system knows where the cursor is; headless, the last event placed it.
POINT CursorNow() {
  if (!g_mouse.overridden && !IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO)) {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return POINT{x, y};
  }
  return g_mouse.cursor;
}

}  // namespace

void TrackCursor(const WindowRecord& w, POINT client) {
  if (!g_mouse.overridden) g_mouse.cursor = ScreenFromClient(w, client);
}

POINT TrackedCursor() { return CursorNow(); }
HWND CaptureWindow() { return g_mouse.capture; }

void ForgetWindow(HWND hwnd) {
  if (g_mouse.capture == hwnd) ReleaseCapture();
}

void ResetMouse() {
  if (g_mouse.capture && SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(SDL_FALSE);
  if (g_mouse.hidden && SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
  g_mouse = MouseState();
}

}  // namespace win32

void SetCursorScreenPos(int x, int y) {
  win32::g_mouse.overridden = true;
  win32::g_mouse.cursor = POINT{x, y};
}

bool CursorHidden() { return win32::g_mouse.hidden; }
const std::vector<POINT>& CursorWarps() { return win32::g_mouse.warps; }

}  // namespace plat

using namespace plat;
using namespace plat::win32;

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = CursorNow();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  g_mouse.warps.push_back(POINT{x, y});
  if (!g_mouse.overridden) g_mouse.cursor = POINT{x, y};
  if (!IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(x, y);
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  WindowRecord* w = LiveWindow(hwnd);
  if (!w || !point) return FALSE;
  *point = ClientFromScreen(*w, *point);
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  WindowRecord* w = LiveWindow(hwnd);
  if (!w || !point) return FALSE;
  *point = ScreenFromClient(*w, *point);
  return TRUE;
}

// Client points of `from` to screen points (to is null) or to client points of `to`.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  WindowRecord* a = from ? LiveWindow(from) : nullptr;
  WindowRecord* b = to ? LiveWindow(to) : nullptr;
  if ((from && !a) || (to && !b) || (!points && count)) return 0;
  for (UINT i = 0; i < count; ++i) {
    POINT p = a ? ScreenFromClient(*a, points[i]) : points[i];
    points[i] = b ? ClientFromScreen(*b, p) : p;
  }
  POINT origin = a ? ScreenFromClient(*a, POINT{0, 0}) : POINT{0, 0};
  POINT target = b ? ScreenFromClient(*b, POINT{0, 0}) : POINT{0, 0};
  return MAKELPARAM(origin.x - target.x, origin.y - target.y);
}

BOOL PtInRect(const RECT* rect, POINT point) {
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

// The visible window whose client area holds the point; on a display, only while the pointer is in it.
HWND WindowFromPoint(POINT point) {
  SDL_Window* mouseFocus = !IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetMouseFocus() : nullptr;
  std::vector<WindowRecord*> windows = LiveWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    WindowRecord* w = *it;
    if (!w->visible || w->minimised) continue;
    POINT p = ClientFromScreen(*w, point);
    RECT client = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    if (!PtInRect(&client, p)) continue;
    if (w->sdl && !IsHeadless() && mouseFocus != w->sdl) continue;
    return w->handle;
  }
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_mouse.cursorShape;
  g_mouse.cursorShape = cursor;
  bool hide = cursor == nullptr;
  if (hide != g_mouse.hidden && SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
  g_mouse.hidden = hide;
  return old;
}

HWND SetCapture(HWND hwnd) {
  HWND old = g_mouse.capture;
  if (!LiveWindow(hwnd)) return old;
  g_mouse.capture = hwnd;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(SDL_TRUE);
  return old;
}

BOOL ReleaseCapture() {
  if (g_mouse.capture && SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(SDL_FALSE);
  g_mouse.capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return g_mouse.capture; }
