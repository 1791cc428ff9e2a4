// The device's one window: its class, its windowed and full-screen styles and rectangles, and the
// window procedure that turns messages into input events and listener calls.
#include "device.h"

#include "log.h"
#include "win32/win32.h"

namespace vq {

namespace {

// Registers and creates the device's window, computes a centred windowed rectangle and a
// full-screen one, and later switches between them with ApplyWindowMode. Messages arrive at the
// free function WindowProc, which finds its device through the g_device pointer and forwards keys
// and mouse to OnInputEvent and focus changes to SetActive. The windowed, active, d3d and listener
// members decide how several messages are treated. The rectangles and styles must be filled by
// CreateMainWindow before ApplyWindowMode uses them.
const char kClassName[] = "VQ_WINDOW_CLASS";
const u32 kWindowedStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // 0x90CA0000
const u32 kFullscreenStyle = WS_POPUP | WS_VISIBLE;                                          // 0x90000000

}  // namespace

bool cDevice::CreateMainWindow() {
  WNDCLASSA wc;
  // CS_DBLCLKS makes the second press of a quick pair arrive as a double-click message instead of
  // a button-down, so WindowProc has to handle both.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
  wc.lpfnWndProc = WindowProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = kClassName;
  if (!RegisterClassA(&wc)) {
    LogError("Can't register window class.");
    return false;
  }

  // The outer size is the client size plus frame and caption, so the drawing area stays width by
  // height. With an 800 x 600 client, 3-pixel frames and a 19-pixel caption it is 806 x 625; on a
  // 1024 x 768 screen, left is 109 and top is 71.
  const int outerWidth = width + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  const int outerHeight = GetSystemMetrics(SM_CYCAPTION) + height + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  windowedRect.left = (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
  windowedRect.top = (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;
  windowedRect.right = windowedRect.left + outerWidth;
  windowedRect.bottom = windowedRect.top + outerHeight;
  windowedStyle = kWindowedStyle;

  fullscreenRect.left = 0;
  fullscreenRect.top = 0;
  fullscreenRect.right = width;
  fullscreenRect.bottom = height;
  fullscreenStyle = kFullscreenStyle;

  if (windowed) {
    window = CreateWindowExA(0, kClassName, caption.c_str(), windowedStyle, windowedRect.left, windowedRect.top,
                             windowedRect.right - windowedRect.left, windowedRect.bottom - windowedRect.top, nullptr,
                             nullptr, instance, nullptr);
  } else {
    // The full-screen rectangle is applied once the Direct3D device exists.
    window = CreateWindowExA(WS_EX_TOPMOST, kClassName, caption.c_str(), fullscreenStyle, 0, 0, 0, 0, nullptr,
                             nullptr, instance, nullptr);
  }
  if (!window) {
    LogError("Can't create window.");
    return false;
  }
  ShowWindow(window, SW_SHOW);
  return true;
}

void cDevice::ApplyWindowMode() {
  const u32 style = windowed ? windowedStyle : fullscreenStyle;
  const RECT& r = windowed ? windowedRect : fullscreenRect;
  // SetWindowLongA leaves the cached frame as it was; SWP_FRAMECHANGED in the SetWindowPos call
  // below makes Windows recompute it for the new style.
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(style));
  u32 exStyle = static_cast<u32>(GetWindowLongA(window, GWL_EXSTYLE));
  if (windowed) {
    exStyle &= ~WS_EX_TOPMOST;
  } else {
    exStyle |= WS_EX_TOPMOST;
  }
  SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(exStyle));
  // The insert-after handle moves the window into or out of the topmost band, in step with the
  // extended style bit set above.
  SetWindowPos(window, windowed ? HWND_NOTOPMOST : HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_FRAMECHANGED);
}

// The window goes first, because a class cannot be unregistered while a window of it exists.
// Clearing the handle lets a second call skip the destruction.
void cDevice::DestroyWindow() {
  if (window) {
    ::DestroyWindow(window);
    window = nullptr;
  }
  if (g_device) UnregisterClassA(kClassName, instance);
}

void cDevice::SetActive(bool value) {
  // Stored before the listener is called, so a callback that reads the flag sees the new state.
  active = value;
  if (!listener) return;
  if (value) {
    listener->OnActivate();
  } else {
    listener->OnDeactivate();
  }
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  cDevice* device = g_device;
  // Without a device there is no state to consult, so Windows' default handling takes the message.
  if (!device) return DefWindowProcA(window, message, wParam, lParam);
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  // Bits 16 to 23 of lParam hold the scan code of a key message; for other messages this value is
  // not used.
  const int scanCode = static_cast<int>((static_cast<uintptr_t>(lParam) >> 16) & 0xFF);

  switch (message) {
    case WM_CREATE:
    case WM_SIZE:
      return 0;

    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;

    case WM_ACTIVATE:
      if (device->d3d) {
        // The high word is nonzero for a minimized window, so an activation that arrives while
        // minimized counts as inactive. The comparison below keeps the listener from hearing the
        // same state twice.
        const bool active = LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0;
        if (active != device->active) device->SetActive(active);
      }
      return 0;

    case WM_PAINT:
      if (device->d3d && device->listener && device->windowed) device->listener->Render();
      // The default handler validates the window's update region; without it Windows would keep
      // sending WM_PAINT.
      return DefWindowProcA(window, message, wParam, lParam);

    case WM_SETCURSOR:
      // The pointer is hidden only over the client area of an active window; over the caption and
      // borders the arrow stays.
      if (device->active && LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT) {
        SetCursor(nullptr);
      } else {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      }
      return 0;

    case WM_KEYDOWN:
      // Bit 30 of lParam is set when the key was already down, which marks auto-repeat.
      device->OnInputEvent(EVENT_KEY_DOWN, static_cast<int>(wParam), scanCode, (lParam & (1 << 30)) ? static_cast<int>(MOD_REPEAT) : 0,
                           -1, -1);
      return 0;

    case WM_KEYUP:
    // A key released while Alt is held arrives here, so its earlier key-down still gets a matching
    // key-up.
    case WM_SYSKEYUP:
      device->OnInputEvent(EVENT_KEY_UP, static_cast<int>(wParam), scanCode, 0, -1, -1);
      return 0;

    case WM_SYSKEYDOWN:
      if (wParam == VK_F4) {
        if (device->listener && !device->listener->QueryClose()) return 0;
        return DefWindowProcA(window, WM_SYSKEYDOWN, VK_F4, lParam);
      }
      // Alt+Enter toggles between windowed and full screen and is not passed on as input.
      if (wParam == VK_RETURN) {
        device->SetBool(DB_WINDOWED, !device->windowed);
        return 0;
      }
      device->OnInputEvent(EVENT_KEY_DOWN, static_cast<int>(wParam), scanCode, (lParam & (1 << 30)) ? static_cast<int>(MOD_REPEAT) : 0,
                           -1, -1);
      return 0;

    case WM_SYSCOMMAND:
      if (wParam == SC_CLOSE) {
        if (device->listener && !device->listener->QueryClose()) return 0;
        // Set directly rather than through SetActive, so the listener gets no OnDeactivate; the
        // WM_ACTIVATE that follows the closing finds the flag already false. The default handler
        // then sends WM_CLOSE, which destroys the window and leads to WM_DESTROY and the quit
        // message.
        device->active = false;
        return DefWindowProcA(window, WM_SYSCOMMAND, SC_CLOSE, lParam);
      }
      return DefWindowProcA(window, message, wParam, lParam);

    case WM_MOUSEMOVE:
      device->OnInputEvent(EVENT_MOUSE_MOVE, 0, 0, 0, x, y);
      return 0;

    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      const int button = message == WM_LBUTTONDOWN ? VK_LBUTTON : message == WM_RBUTTONDOWN ? VK_RBUTTON : VK_MBUTTON;
      SetFocus(window);
      device->OnInputEvent(EVENT_BUTTON_DOWN, button, 0, 0, x, y);
      return 0;
    }

    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const int button = message == WM_LBUTTONUP ? VK_LBUTTON : message == WM_RBUTTONUP ? VK_RBUTTON : VK_MBUTTON;
      device->OnInputEvent(EVENT_BUTTON_UP, button, 0, 0, x, y);
      return 0;
    }

    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      const int button =
          message == WM_LBUTTONDBLCLK ? VK_LBUTTON : message == WM_RBUTTONDBLCLK ? VK_RBUTTON : VK_MBUTTON;
      // The second press of a double click is reported as another button-down, told apart by
      // MOD_REPEAT.
      device->OnInputEvent(EVENT_BUTTON_DOWN, button, 0, MOD_REPEAT, x, y);
      return 0;
    }

    case WM_MOUSEWHEEL:
      // The position is in screen coordinates here; the input event converts it.
      device->OnInputEvent(EVENT_WHEEL, GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA, 0, 0, x, y);
      return 0;

    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace vq
