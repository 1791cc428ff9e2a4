// The Win32 stand-in's test controls: inject window events or raw messages, drive the clock, fix the
// local time, OS version and memory, move or fail the documents folder, fail file opens, window
// creation and the counter, observe message boxes, cursor warps, focus calls and window state, and
// reset everything between tests. Only tests include this header.
//
// Index of this file:
// [SECTION] Window events
// [SECTION] Clock
// [SECTION] System information and time
// [SECTION] Documents folder and files
// [SECTION] Windows
// [SECTION] Recorded calls (cleared by ResetAll)
#pragma once

#include <string>
#include <vector>

#include "win32/kernel.h"
#include "win32/user.h"

namespace plat {

// Everything back to a fresh process: windows (destroyed without messages), classes, the message
// queue with a pending WM_QUIT and paints, pending injected events, key and lock state, capture, focus,
// cursor, the clock and every override and fault below, recorded calls, and the module loader.
void ResetAll();

// [SECTION] Window events
// As SDL reports them. They queue in order and become messages at the next PeekMessageA, through the
// same translation as real SDL events. `hwnd` null targets the most recently created window that still
// lives.

// A key by SDL scan code (an SDL_Scancode) and key code (an SDL_Keycode; 0 takes the scan code's US
// key). `mods` are SDL_Keymod bits held in addition to the modifier keys already down.
void InjectKey(int scancode, int keycode, bool down, bool repeat = false, unsigned mods = 0, HWND hwnd = nullptr);
// A key by virtual-key code: the US key with that code (VK_SHIFT is the left Shift, and so on).
void InjectVirtualKey(BYTE vk, bool down, bool repeat = false, HWND hwnd = nullptr);
// Text input (SDL_TEXTINPUT): produces no message, as there is no character translation.
void InjectText(const char* utf8, HWND hwnd = nullptr);
// Pointer position in client coordinates (may lie outside the client area).
void InjectMouseMove(int x, int y, HWND hwnd = nullptr);
// SDL button numbering: 1 left, 2 middle, 3 right. `clicks` as SDL counts them (2 = a double click).
void InjectMouseButton(int button, bool down, int clicks, int x, int y, HWND hwnd = nullptr);
// Wheel notches (fractions allowed), positive away from the user unless `flipped`.
void InjectMouseWheel(float notches, bool flipped = false, HWND hwnd = nullptr);
void InjectFocus(bool gained, HWND hwnd = nullptr);
void InjectMinimise(HWND hwnd = nullptr);
void InjectRestore(HWND hwnd = nullptr);
void InjectCloseRequest(HWND hwnd = nullptr);  // the window's close box or the window manager
void InjectQuitRequest();                      // SDL_QUIT (a signal, the session ending)
void InjectExposure(HWND hwnd = nullptr);

// A raw message queued as input, in order with the events: key messages update the key state when
// they are taken, exactly as translated keys do.
void InjectMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Lock toggles as if the keyboard reported them (the 0x01 bits of VK_CAPITAL, VK_NUMLOCK, VK_SCROLL).
void SetLockState(bool capsLock, bool numLock, bool scrollLock);

// [SECTION] Clock
// The fake clock replaces the monotonic clock for the counter and the tick count; Sleep then advances
// it instead of sleeping. Counter values are in counter ticks (10 MHz unless changed).
void SetFakeCounter(LONGLONG value);         // turns the fake clock on; may go backwards
void SetFakeTickCount(DWORD milliseconds);   // turns the fake clock on
void AdvanceFakeClock(DWORD milliseconds);   // both by the same time; turns the fake clock on
void SetCounterFrequency(LONGLONG perSecond);  // the counter's frequency (the fake counter's unit)
void SetCounterFrequencyFails(bool fails);   // QueryPerformanceFrequency returns FALSE

// [SECTION] System information and time
void SetFixedLocalTime(const SYSTEMTIME& time);
void SetOsVersion(DWORD major, DWORD minor, DWORD build);
void SetMemoryStatus(SIZE_T totalPhys, SIZE_T availPhys);

// [SECTION] Documents folder and files
void SetDocumentsFolder(const wchar_t* path);  // null: back to the XDG rule
void SetDocumentsFolderFails(bool fails);
// CreateFileA of a file with this last path component fails for the given access (GENERIC_READ
// and/or GENERIC_WRITE), before anything is created or truncated. 0 clears the fault.
void SetFileOpenFails(const char* fileName, DWORD access);

// [SECTION] Windows
void SetRegisterClassFails(bool fails);
void SetCreateWindowFails(bool fails);
void SetScreenSize(int width, int height);
void SetCursorScreenPos(int x, int y);  // what GetCursorPos reports from now on
bool HasSdlWindow(HWND hwnd);
bool WindowVisible(HWND hwnd);
bool WindowFullscreen(HWND hwnd);  // switched to desktop full screen by the full-screen style
std::string WindowTitle(HWND hwnd);
bool CursorHidden();               // SetCursor(NULL) was the last cursor call
bool PaintPending(HWND hwnd);

// [SECTION] Recorded calls (cleared by ResetAll)
struct MessageBoxCall {
  std::string text;
  std::string caption;
  UINT type;
};
const std::vector<MessageBoxCall>& MessageBoxCalls();
const std::vector<POINT>& CursorWarps();  // SetCursorPos arguments, in order
int SetFocusCount();

}  // namespace plat
