// SDL events become window messages: keys (to the focus window), mouse motion, buttons, double clicks
// and the wheel, focus, minimise and restore as WM_ACTIVATE, the close request as SC_CLOSE, exposure as
// a pending paint. Injected test events take the same path, after the real ones.
#include <SDL.h>
#include <cmath>
#include <deque>

#include "win32/internal.h"

namespace plat {
namespace win32 {
namespace {

struct EventState {
  std::deque<SDL_Event> injected;
  WPARAM buttons = 0;  // MK_ button bits as translated
} g_events;

WindowRecord* Target(uint32_t windowId) {
  WindowRecord* w = WindowById(windowId);
  return w ? w : LatestWindow();
}

// Mouse messages go to the capturing window, else to the window the pointer is in.
WindowRecord* MouseTarget(uint32_t windowId) {
  if (WindowRecord* c = LiveWindow(CaptureWindow())) return c;
  return WindowById(windowId);
}

bool InClient(const WindowRecord& w, POINT p) {
  return p.x >= 0 && p.y >= 0 && p.x < w.client.right - w.client.left && p.y < w.client.bottom - w.client.top;
}

// The cursor message Windows sends before a mouse message inside an uncaptured client area.
void PostMouse(WindowRecord& w, UINT message, POINT client) {
  TrackCursor(w, client);
  if (!CaptureWindow() && InClient(w, client)) Post(w.handle, WM_SETCURSOR, (WPARAM)w.handle, MAKELPARAM(HTCLIENT, message));
  PostInput(w.handle, message, g_events.buttons | MouseKeyFlags(), MAKELPARAM(client.x, client.y));
}

void TranslateKeyEvent(const SDL_KeyboardEvent& e) {
  KeyMessage m;
  if (!TranslateKey(e.keysym.scancode, e.keysym.sym, e.type == SDL_KEYDOWN, e.repeat != 0, e.keysym.mod, &m)) return;
  // Keys belong to the focus window; without one (SDL's releases after a focus loss) only the key
  // state takes them.
  PostInput(LiveWindow(FocusWindow()) ? FocusWindow() : nullptr, m.message, m.vk, m.lParam);
}

void TranslateButton(const SDL_MouseButtonEvent& e) {
  static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
  static const UINT kUp[3] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
  static const UINT kDouble[3] = {WM_LBUTTONDBLCLK, WM_MBUTTONDBLCLK, WM_RBUTTONDBLCLK};
  static const WPARAM kFlag[3] = {MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
  if (e.button < SDL_BUTTON_LEFT || e.button > SDL_BUTTON_RIGHT) return;
  int i = e.button - SDL_BUTTON_LEFT;
  WindowRecord* w = MouseTarget(e.windowID);
  if (!w) return;
  POINT p = ClientFromSdl(*w, e.x, e.y);
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    g_events.buttons |= kFlag[i];
    bool dbl = (w->classStyle & CS_DBLCLKS) && e.clicks >= 2 && e.clicks % 2 == 0;
    PostMouse(*w, dbl ? kDouble[i] : kDown[i], p);
  } else {
    g_events.buttons &= ~kFlag[i];
    PostMouse(*w, kUp[i], p);
  }
}

void TranslateWheel(const SDL_MouseWheelEvent& e) {
  WindowRecord* w = LiveWindow(FocusWindow());
  if (!w) w = WindowById(e.windowID);
  if (!w) return;
  float notches = e.preciseY;
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  int delta = (int)std::lround(notches * WHEEL_DELTA);
  if (delta == 0) return;
  POINT screen = TrackedCursor();
  PostInput(w->handle, WM_MOUSEWHEEL, MAKEWPARAM((int)(g_events.buttons | MouseKeyFlags()), delta),
            MAKELPARAM(screen.x, screen.y));
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
  WindowRecord* w = WindowById(e.windowID);
  if (!w) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: ChangeActivation(w, true, w->minimised, false); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: ChangeActivation(w, false, w->minimised, false); break;
    case SDL_WINDOWEVENT_MINIMIZED: ChangeActivation(w, false, true, false); break;
    case SDL_WINDOWEVENT_RESTORED:
      // Activated again only once it is no longer minimised, or the engine would stay inactive.
      if (w->minimised) {
        ChangeActivation(w, true, false, false);
        w->paintPending = true;
      }
      break;
    case SDL_WINDOWEVENT_EXPOSED: w->paintPending = true; break;
    case SDL_WINDOWEVENT_CLOSE: Post(w->handle, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    default: break;
  }
}

void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKeyEvent(e.key); break;
    case SDL_MOUSEMOTION:
      if (WindowRecord* w = MouseTarget(e.motion.windowID)) PostMouse(*w, WM_MOUSEMOVE, ClientFromSdl(*w, e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(e.button); break;
    case SDL_MOUSEWHEEL: TranslateWheel(e.wheel); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
    case SDL_QUIT:
      // A signal or the session ending: the same close command as the close box.
      if (WindowRecord* w = Target(0)) Post(w->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      else PostQuitMessage(0);
      break;
    default: break;  // text input among them: characters come from ToAscii
  }
}

}  // namespace

void Inject(const SDL_Event& e) { g_events.injected.push_back(e); }

void PumpEvents() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
  }
  while (!g_events.injected.empty()) {
    SDL_Event e = g_events.injected.front();
    g_events.injected.pop_front();
    Translate(e);
  }
}

void ResetEvents() {
  g_events = EventState();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace win32
}  // namespace plat
