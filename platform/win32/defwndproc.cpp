// DefWindowProcA: the default handling the engine relies on. Alt+F4 becomes the close command, the
// close command becomes WM_CLOSE, WM_CLOSE destroys the window, and WM_PAINT validates the window.
#include "win32/internal.h"

using namespace plat::win32;

namespace {
constexpr LPARAM kAltDown = (LPARAM)1 << 29;  // the key message's context bit
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* w = LiveWindow(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & kAltDown)) Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: Send(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      w->paintPending = false;
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return 0;
  }
}
