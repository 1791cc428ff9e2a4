// The Win32 user and GDI surface the engine is written against: window classes and procedures, the
// message queue, window geometry and styles, keyboard and mouse state, cursor, focus, capture and the
// message box. Our own declarations with Windows' names and values, implemented over SDL2.
#pragma once

#include "win32/types.h"

typedef WORD* LPWORD;
typedef BYTE* PBYTE;
typedef RECT* LPRECT;
typedef POINT* LPPOINT;

// Copied from the class into the window record by CreateWindowExA. Its return value matters for
// WM_CREATE, where -1 makes creation fail.
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// RegisterClassA needs a procedure and a non-empty name, and returns 0 if the name is already
// taken in any letter case. It keeps the name, procedure, style and instance; the remaining fields
// have no effect.
struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// Messages
#define WM_NULL 0x0000
// Sent from inside CreateWindowExA once the handle is live, so the procedure can already use the
// window. It arrives before the window is shown.
#define WM_CREATE 0x0001
// DestroyWindow sends this while the handle still resolves, after any deactivation; WM_NCDESTROY
// follows before the record is erased.
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
// SetWindowPos sends this only when the client size changes, with width in the low word of lParam
// and height in the high word: 640x480 gives 0x01E00280.
#define WM_SIZE 0x0005
// The low word of wParam is a WA_ code, and the high word is 1 when the window is minimised.
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A

// One wheel notch. The delta is the signed high word of wParam, so a notch backwards is 0xFF88,
// read as -120.
#define WHEEL_DELTA 120

// WM_SIZE kinds
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1

// Window styles
#define WS_POPUP 0x80000000u
// Mirrors whether the window is shown: SetWindowLongA overrides this bit in the value it stores,
// so only showing or hiding changes it.
#define WS_VISIBLE 0x10000000u
// Two bits, so test for a caption by comparing the whole mask; a non-zero AND would also accept a
// plain border.
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_MINIMIZEBOX 0x00020000u
// Together with a captionless frame this selects desktop full screen when SetWindowPos applies the
// placement.
#define WS_EX_TOPMOST 0x00000008u

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020

// System commands (the low four bits are reserved and ignored)
#define SC_MINIMIZE 0xF020
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

// GetSystemMetrics
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
// Fixed at 19, with 3 for each dialog frame edge. A captioned 640x480 client therefore needs an
// outer size of 646x505 (480 + 2 * 3 + 19).
#define SM_CYCAPTION 4
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

// Set/GetWindowLongA
#define GWL_EXSTYLE (-20)
#define GWL_STYLE (-16)

// SetWindowPos
#define HWND_TOP ((HWND)(intptr_t)0)
// Marker values that are compared and never dereferenced; SetWindowPos turns them into setting or
// clearing WS_EX_TOPMOST.
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)
// Keeps the outer size, not the client size. If the same call drops the caption, a 640x480 client
// grows to 646x505.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
// Makes the stored style the frame used for geometry. Until then, a caption change made through
// SetWindowLongA leaves the rectangles and full-screen choice as they were.
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040

// PeekMessageA
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Message box
#define MB_OK 0x00000000u
#define MB_ICONERROR 0x00000010u
#define IDOK 1

// Hit-test codes (WM_SETCURSOR)
#define HTCLIENT 1

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// Mouse-message key flags (wParam)
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Resources and stock objects
#define IDI_APPLICATION ((LPCSTR)(uintptr_t)32512)
// An integer in pointer form, matched by value with a null instance; it must not be read as a
// string.
#define IDC_ARROW ((LPCSTR)(uintptr_t)32512)
#define BLACK_BRUSH 4

// Virtual keys. Letters and digits are their upper-case ASCII codes ('A'..'Z' 0x41..0x5A, '0'..'9').
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// Window classes, resources and stock objects
ATOM RegisterClassA(const WNDCLASSA* wc);
// Fails while any window of the class exists, so destroy the windows first.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HGDIOBJ GetStockObject(int object);
int GetSystemMetrics(int index);

// Windows
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Returns the earlier visibility, not success: FALSE means either a hidden window or a dead
// handle.
BOOL ShowWindow(HWND hwnd, int cmdShow);
// Returns the previous value, but 0 also covers a dead handle or an unsupported index.
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
LONG GetWindowLongA(HWND hwnd, int index);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Adds the frame to the stored client rectangle. A dead handle gives FALSE and a zeroed rectangle.
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL PtInRect(const RECT* rect, POINT point);
HWND WindowFromPoint(POINT point);

// Messages
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
LRESULT DispatchMessageA(const MSG* msg);
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Keyboard
BOOL GetKeyboardState(PBYTE keyState);
int ToAscii(UINT virtKey, UINT scanCode, const BYTE* keyState, LPWORD out, UINT flags);

// Mouse, cursor, focus and capture
HCURSOR SetCursor(HCURSOR cursor);
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
// Null clears the focus. A dead handle returns null and leaves the focus unchanged, so a null
// result may also mean that nothing had it before.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Message box
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
