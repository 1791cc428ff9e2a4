// Windows over SDL2: classes, CreateWindowExA, DestroyWindow, ShowWindow, styles, SetWindowPos with the
// switch to and from desktop full screen, rectangles, system metrics, activation and focus. A window
// keeps its record even when SDL cannot make one (no window system), so the engine runs regardless.
//
// Index of this file:
// [SECTION] State and helpers
// [SECTION] Geometry
// [SECTION] Activation
// [SECTION] Test controls
// [SECTION] Classes and resources
// [SECTION] Window lifetime
// [SECTION] Styles and placement
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <strings.h>

#include "win32/internal.h"
#include "win32/shared.h"
#include "win32/testing.h"

namespace plat {
namespace win32 {
namespace {

// Frame metrics, never read from the window manager: the outer/client conversions below use them too,
// so a window made from GetSystemMetrics has exactly the client size asked for.
constexpr int kFrameX = 3;
constexpr int kFrameY = 3;
constexpr int kCaption = 19;
constexpr int kDefaultScreenW = 1024;
constexpr int kDefaultScreenH = 768;
constexpr uint32_t kOwnIdBase = 0x40000000;  // our ids for windows SDL could not make

struct ClassRecord {
  std::string name;
  WNDPROC proc;
  UINT style;
  HINSTANCE instance;
};

struct WindowState {
  std::map<std::string, ClassRecord> classes;  // by lower-case name
  ATOM nextAtom = 0xC000;
  std::map<HWND, WindowRecord> windows;
  std::vector<HWND> order;  // creation order of live windows
  uintptr_t nextHandle = 0x10000;
  uint32_t nextOwnId = kOwnIdBase;
  HWND active = nullptr;
  HWND focus = nullptr;
  bool videoTried = false;
  bool videoUp = false;
  bool registerFails = false;
  bool createFails = false;
  int screenW = 0, screenH = 0;  // overridden screen size, or 0
  int focusCalls = 0;
} g_win;

std::string Lower(const char* s) {
  std::string r(s ? s : "");
  for (char& c : r) c = (char)((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return r;
}

bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// Full screen is the captionless style placed topmost, as the engine's full-screen mode asks for.
bool IsFullscreenFrame(const WindowRecord& w) { return !HasCaption(w.frameStyle) && (w.exStyle & WS_EX_TOPMOST); }

void ScreenSize(int* w, int* h) {
  *w = kDefaultScreenW;
  *h = kDefaultScreenH;
  if (g_win.screenW > 0) {
    *w = g_win.screenW;
    *h = g_win.screenH;
    return;
  }
  SDL_DisplayMode mode;
  if (VideoReady() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    *w = mode.w;
    *h = mode.h;
  }
}

// The uniform scale and the offset that fit the client area into the SDL window's pixels.
void Fit(const WindowRecord& w, double* scale, double* offX, double* offY) {
  *scale = 1;
  *offX = *offY = 0;
  int cw = w.client.right - w.client.left, ch = w.client.bottom - w.client.top;
  if (!w.fullscreen || !w.sdl || cw <= 0 || ch <= 0) return;
  int sw = 0, sh = 0;
  SDL_GetWindowSize(w.sdl, &sw, &sh);
  if (sw <= 0 || sh <= 0) return;
  *scale = std::min((double)sw / cw, (double)sh / ch);
  *offX = (sw - cw * *scale) / 2;
  *offY = (sh - ch * *scale) / 2;
}

void DestroySdlWindow(WindowRecord& w) {
  if (w.sdl) SDL_DestroyWindow(w.sdl);
  w.sdl = nullptr;
}

// Puts the SDL window where the record says, at the record's frame.
void ApplyToSdl(WindowRecord& w) {
  if (!w.sdl) return;
  int cw = w.client.right - w.client.left, ch = w.client.bottom - w.client.top;
  bool wantFull = IsFullscreenFrame(w) && cw > 0 && ch > 0;
  if (wantFull != w.fullscreen) {
    SDL_SetWindowFullscreen(w.sdl, wantFull ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    w.fullscreen = wantFull;
  }
  if (!w.fullscreen) {
    SDL_SetWindowBordered(w.sdl, HasCaption(w.frameStyle) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(w.sdl, (w.exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
    if (cw > 0 && ch > 0) {
      SDL_SetWindowSize(w.sdl, cw, ch);
      SDL_SetWindowPosition(w.sdl, w.client.left, w.client.top);
    }
  }
  if (w.placeholder && cw > 0 && ch > 0) w.placeholder = false;
  if (w.visible && !w.placeholder) SDL_ShowWindow(w.sdl);
}

void Show(WindowRecord& w, bool sync) {
  bool first = !w.visible;
  w.visible = true;
  w.style |= WS_VISIBLE;
  if (w.sdl && !w.placeholder) SDL_ShowWindow(w.sdl);
  if (!first) return;
  w.paintPending = true;
  // A newly shown top-level window becomes the active one.
  if (!g_win.active) ChangeActivation(&w, true, w.minimised, sync);
}

}  // namespace

// [SECTION] State and helpers

bool VideoReady() {
  if (g_win.videoTried) return g_win.videoUp;
  g_win.videoTried = true;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    g_win.videoUp = true;
  } else {
    // Closing our window is the program's decision (through WM_CLOSE), never SDL's own quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    g_win.videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (g_win.videoUp) ReadLockState();
  return g_win.videoUp;
}

WindowRecord* LiveWindow(HWND hwnd) {
  auto it = g_win.windows.find(hwnd);
  return it == g_win.windows.end() ? nullptr : &it->second;
}

WindowRecord* WindowById(uint32_t id) {
  for (auto& w : g_win.windows)
    if (w.second.id == id) return &w.second;
  return nullptr;
}

WindowRecord* LatestWindow() { return g_win.order.empty() ? nullptr : LiveWindow(g_win.order.back()); }

std::vector<WindowRecord*> LiveWindows() {
  std::vector<WindowRecord*> r;
  for (HWND h : g_win.order) r.push_back(LiveWindow(h));
  return r;
}

HWND FocusWindow() { return g_win.focus; }

// [SECTION] Geometry

POINT ClientFromSdl(const WindowRecord& w, int x, int y) {
  double s, ox, oy;
  Fit(w, &s, &ox, &oy);
  if (s == 1 && ox == 0 && oy == 0) return POINT{x, y};
  return POINT{(LONG)std::floor((x - ox) / s), (LONG)std::floor((y - oy) / s)};
}

// The first SDL pixel that maps back to the client point.
POINT SdlFromClient(const WindowRecord& w, int x, int y) {
  double s, ox, oy;
  Fit(w, &s, &ox, &oy);
  if (s == 1 && ox == 0 && oy == 0) return POINT{x, y};
  return POINT{(LONG)std::ceil(x * s + ox), (LONG)std::ceil(y * s + oy)};
}

POINT ScreenFromClient(const WindowRecord& w, POINT p) {
  if (!w.fullscreen) return POINT{p.x + w.client.left, p.y + w.client.top};
  int sx = 0, sy = 0;
  SDL_GetWindowPosition(w.sdl, &sx, &sy);
  POINT q = SdlFromClient(w, p.x, p.y);
  return POINT{q.x + sx, q.y + sy};
}

POINT ClientFromScreen(const WindowRecord& w, POINT p) {
  if (!w.fullscreen) return POINT{p.x - w.client.left, p.y - w.client.top};
  int sx = 0, sy = 0;
  SDL_GetWindowPosition(w.sdl, &sx, &sy);
  return ClientFromSdl(w, p.x - sx, p.y - sy);
}

// [SECTION] Activation

void ChangeActivation(WindowRecord* w, bool focused, bool minimised, bool sync) {
  if (!w || (w->focused == focused && w->minimised == minimised)) return;
  HWND h = w->handle;
  // Activating one window deactivates the one that was active.
  if (focused && g_win.active && g_win.active != h) ChangeActivation(LiveWindow(g_win.active), false, false, sync);
  w->focused = focused;
  w->minimised = minimised;
  if (focused) {
    g_win.active = g_win.focus = h;
  } else if (g_win.active == h) {
    g_win.active = g_win.focus = nullptr;
  }
  WPARAM wp = MAKEWPARAM(focused ? WA_ACTIVE : WA_INACTIVE, minimised ? 1 : 0);
  if (sync) Send(h, WM_ACTIVATE, wp, 0);
  else Post(h, WM_ACTIVATE, wp, 0);
}

// SDL video stays up when it is; otherwise the next window tries to start it again.
void ResetWindows() {
  for (auto& w : g_win.windows) DestroySdlWindow(w.second);
  g_win = WindowState();
  if (SDL_WasInit(SDL_INIT_VIDEO)) VideoReady();
}

}  // namespace win32

// [SECTION] Test controls

void SetRegisterClassFails(bool fails) { win32::g_win.registerFails = fails; }
void SetCreateWindowFails(bool fails) { win32::g_win.createFails = fails; }
void SetScreenSize(int width, int height) {
  win32::g_win.screenW = width;
  win32::g_win.screenH = height;
}

bool HasSdlWindow(HWND hwnd) {
  win32::WindowRecord* w = win32::LiveWindow(hwnd);
  return w && w->sdl;
}
bool WindowVisible(HWND hwnd) {
  win32::WindowRecord* w = win32::LiveWindow(hwnd);
  return w && w->visible;
}
bool WindowFullscreen(HWND hwnd) {
  win32::WindowRecord* w = win32::LiveWindow(hwnd);
  return w && w->fullscreen;
}
std::string WindowTitle(HWND hwnd) {
  win32::WindowRecord* w = win32::LiveWindow(hwnd);
  return w ? w->title : std::string();
}
bool PaintPending(HWND hwnd) {
  win32::WindowRecord* w = win32::LiveWindow(hwnd);
  return w && w->paintPending;
}

int SetFocusCount() { return win32::g_win.focusCalls; }

SDL_Window* SdlWindowOf(HWND hwnd) {
  win32::WindowRecord* w = win32::LiveWindow(hwnd);
  return w ? w->sdl : nullptr;
}

}  // namespace plat

using namespace plat;
using namespace plat::win32;

// [SECTION] Classes and resources

namespace {
// Distinct objects whose addresses are the shared handles.
struct StockObject {
  int unused;
} g_appIcon, g_arrow, g_blackBrush;
}  // namespace

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName || g_win.registerFails) return 0;
  std::string key = Lower(wc->lpszClassName);
  if (g_win.classes.count(key)) return 0;
  g_win.classes[key] = ClassRecord{wc->lpszClassName, wc->lpfnWndProc, wc->style, wc->hInstance};
  return g_win.nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  auto it = g_win.classes.find(Lower(className));
  if (it == g_win.classes.end()) return FALSE;
  for (auto& w : g_win.windows)
    if (Lower(w.second.className.c_str()) == it->first) return FALSE;  // still has windows
  g_win.classes.erase(it);
  return TRUE;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  return !instance && name == IDI_APPLICATION ? reinterpret_cast<HICON>(&g_appIcon) : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  return !instance && name == IDC_ARROW ? reinterpret_cast<HCURSOR>(&g_arrow) : nullptr;
}

HGDIOBJ GetStockObject(int object) { return object == BLACK_BRUSH ? &g_blackBrush : nullptr; }

int GetSystemMetrics(int index) {
  int w, h;
  switch (index) {
    case SM_CXSCREEN: ScreenSize(&w, &h); return w;
    case SM_CYSCREEN: ScreenSize(&w, &h); return h;
    case SM_CYCAPTION: return kCaption;
    case SM_CXDLGFRAME: return kFrameX;
    case SM_CYDLGFRAME: return kFrameY;
    default: return 0;
  }
}

// [SECTION] Window lifetime

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, LPVOID) {
  auto cls = g_win.classes.find(Lower(className));
  if (g_win.createFails || cls == g_win.classes.end()) return nullptr;
  WindowRecord w;
  w.handle = reinterpret_cast<HWND>(g_win.nextHandle);
  g_win.nextHandle += 0x10;
  w.proc = cls->second.proc;
  w.classStyle = cls->second.style;
  w.className = cls->second.name;
  w.title = windowName ? windowName : "";
  w.style = style & ~WS_VISIBLE;
  w.exStyle = exStyle;
  w.frameStyle = style;
  int fx = HasCaption(style) ? kFrameX : 0, fy = HasCaption(style) ? kFrameY : 0;
  int cap = HasCaption(style) ? kCaption : 0;
  w.client = RECT{x + fx, y + fy + cap, x + fx + std::max(0, width - 2 * fx),
                  y + fy + cap + std::max(0, height - 2 * fy - cap)};
  int cw = w.client.right - w.client.left, ch = w.client.bottom - w.client.top;
  w.placeholder = cw <= 0 || ch <= 0;
  if (VideoReady()) {
    Uint32 flags = SDL_WINDOW_HIDDEN | (HasCaption(style) ? 0 : SDL_WINDOW_BORDERLESS) |
                   ((exStyle & WS_EX_TOPMOST) ? SDL_WINDOW_ALWAYS_ON_TOP : 0);
    w.sdl = SDL_CreateWindow(w.title.c_str(), w.client.left, w.client.top, std::max(1, cw), std::max(1, ch), flags);
  }
  // Without a display a window is made only for a headless run; otherwise the program would run unseen.
  if (!HeadlessRequested() && (!w.sdl || IsHeadless())) {
    if (w.sdl) SDL_DestroyWindow(w.sdl);
    return nullptr;
  }
  w.id = w.sdl ? SDL_GetWindowID(w.sdl) : g_win.nextOwnId++;
  HWND h = w.handle;
  g_win.windows[h] = w;
  g_win.order.push_back(h);
  if (Send(h, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (WindowRecord* live = LiveWindow(h); live && (style & WS_VISIBLE)) Show(*live, true);
  return LiveWindow(h) ? h : nullptr;
}

BOOL IsWindow(HWND hwnd) { return LiveWindow(hwnd) ? TRUE : FALSE; }

// A second call on a handle that is gone (or going) fails and sends nothing.
BOOL DestroyWindow(HWND hwnd) {
  WindowRecord* w = LiveWindow(hwnd);
  if (!w || w->destroying) return FALSE;
  w->destroying = true;
  if (g_win.active == hwnd) ChangeActivation(w, false, w->minimised, true);
  if (g_win.focus == hwnd) g_win.focus = nullptr;
  Send(hwnd, WM_DESTROY, 0, 0);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  ForgetWindow(hwnd);
  if ((w = LiveWindow(hwnd))) DestroySdlWindow(*w);
  g_win.windows.erase(hwnd);
  g_win.order.erase(std::remove(g_win.order.begin(), g_win.order.end(), hwnd), g_win.order.end());
  if (g_win.active == hwnd) g_win.active = nullptr;
  DropMessagesFor(hwnd);
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  WindowRecord* w = LiveWindow(hwnd);
  if (!w) return FALSE;
  BOOL wasVisible = w->visible ? TRUE : FALSE;
  switch (cmdShow) {
    case SW_HIDE:
      w->visible = false;
      w->style &= ~WS_VISIBLE;
      if (w->sdl) SDL_HideWindow(w->sdl);
      if (g_win.active == hwnd) ChangeActivation(w, false, w->minimised, true);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      Show(*w, true);
      if (w->sdl) SDL_MinimizeWindow(w->sdl);
      ChangeActivation(w, false, true, true);
      break;
    case SW_RESTORE:
      if (w->sdl) SDL_RestoreWindow(w->sdl);
      if (w->minimised) {
        ChangeActivation(w, true, false, true);
        w->paintPending = true;
      }
      Show(*w, true);
      break;
    default:
      Show(*w, true);
      break;
  }
  return wasVisible;
}

// [SECTION] Styles and placement

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  WindowRecord* w = LiveWindow(hwnd);
  if (!w) return 0;
  DWORD* slot = index == GWL_STYLE ? &w->style : index == GWL_EXSTYLE ? &w->exStyle : nullptr;
  if (!slot) return 0;
  LONG old = (LONG)*slot;
  *slot = (DWORD)value;
  if (index == GWL_STYLE) {
    // WS_VISIBLE follows the window, not the stored word.
    if (w->visible) *slot |= WS_VISIBLE;
    else *slot &= ~WS_VISIBLE;
  }
  return old;
}

LONG GetWindowLongA(HWND hwnd, int index) {
  WindowRecord* w = LiveWindow(hwnd);
  if (!w) return 0;
  return index == GWL_STYLE ? (LONG)w->style : index == GWL_EXSTYLE ? (LONG)w->exStyle : 0;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowRecord* w = LiveWindow(hwnd);
  if (!w) return FALSE;
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    else if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  }
  RECT outer;
  GetWindowRect(hwnd, &outer);
  bool wasFull = w->fullscreen;
  if (flags & SWP_FRAMECHANGED) w->frameStyle = w->style;
  if (flags & SWP_NOMOVE) {
    x = outer.left;
    y = outer.top;
  }
  if (flags & SWP_NOSIZE) {
    cx = outer.right - outer.left;
    cy = outer.bottom - outer.top;
  }
  bool cap = HasCaption(w->frameStyle);
  int fx = cap ? kFrameX : 0, fy = cap ? kFrameY : 0, c = cap ? kCaption : 0;
  int oldW = w->client.right - w->client.left, oldH = w->client.bottom - w->client.top;
  w->client = RECT{x + fx, y + fy + c, x + fx + std::max(0, cx - 2 * fx), y + fy + c + std::max(0, cy - 2 * fy - c)};
  ApplyToSdl(*w);
  if (wasFull && !w->fullscreen) w->paintPending = true;  // back to windowed: draw the window again
  if (flags & SWP_SHOWWINDOW) Show(*w, true);
  int newW = w->client.right - w->client.left, newH = w->client.bottom - w->client.top;
  if (newW != oldW || newH != oldH) Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(newW, newH));
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  WindowRecord* w = LiveWindow(hwnd);
  if (!rect) return FALSE;
  if (!w) {
    *rect = RECT{0, 0, 0, 0};
    return FALSE;
  }
  bool cap = HasCaption(w->frameStyle);
  int fx = cap ? kFrameX : 0, fy = cap ? kFrameY : 0, c = cap ? kCaption : 0;
  *rect = RECT{w->client.left - fx, w->client.top - fy - c, w->client.right + fx, w->client.bottom + fy};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  WindowRecord* w = LiveWindow(hwnd);
  if (!rect) return FALSE;
  *rect = w ? RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top} : RECT{0, 0, 0, 0};
  return w ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd) {
  ++g_win.focusCalls;
  HWND old = g_win.focus;
  if (hwnd && !LiveWindow(hwnd)) return nullptr;
  g_win.focus = hwnd;
  return old;
}

HWND GetFocus() { return g_win.focus; }
