// What the Win32 stand-in's own source files share and nobody else sees: path and text conversions,
// the reset hook of each concern (for plat::ResetAll), the window records, and the links between the
// queue, the windows, the keyboard, the mouse and the SDL event translation.
//
// Index of this file:
// [SECTION] Text and paths (paths.cpp, codepage.cpp)
// [SECTION] Windows (window.cpp)
// [SECTION] Message queue (queue.cpp)
// [SECTION] SDL events (events.cpp)
// [SECTION] Keyboard (keyboard.cpp)
// [SECTION] Mouse (mouse.cpp)
// [SECTION] Reset hooks
#pragma once

#ifndef VQPLAT_BUILDING_WIN32
#error "win32/internal.h belongs to the win32 stand-in's own sources"
#endif

#include <cstdint>
#include <string>
#include <vector>

#include "win32/kernel.h"
#include "win32/user.h"

union SDL_Event;
struct SDL_Window;

namespace plat {
namespace win32 {

// [SECTION] Text and paths (paths.cpp, codepage.cpp)
// Wide text and file-system bytes: UTF-8 decodes, and the bytes it cannot carry, and `\`, come through
// escaped, so that Utf8FromWide(WideFromUtf8(s)) == s for every byte string s.
std::string Utf8FromWide(const wchar_t* s);
std::wstring WideFromUtf8(const std::string& s);
// The engine's `\` separators become `/` on the way to the file system; in a wide path, a backslash
// that came from a file-system name stays one.
std::string PathFromNarrow(const char* path);
std::string PathFromWide(const wchar_t* path);
wchar_t WideFromCp1252(unsigned char c);
void SetLastError(DWORD error);
DWORD ErrorFromErrno(int err);
bool MakeDirectories(const std::string& path, bool* existed);  // mkdir -p

// [SECTION] Windows (window.cpp)
struct WindowRecord {
  HWND handle = nullptr;
  WNDPROC proc = nullptr;
  UINT classStyle = 0;
  std::string className;
  std::string title;
  DWORD style = 0;       // as SetWindowLongA stored it
  DWORD exStyle = 0;
  DWORD frameStyle = 0;  // the style whose frame is in effect: SetWindowPos with SWP_FRAMECHANGED applies it
  RECT client = {};      // the client area in screen coordinates
  SDL_Window* sdl = nullptr;
  uint32_t id = 0;       // the SDL window's id, or one of ours when SDL could not make a window
  bool visible = false;
  bool placeholder = false;  // made at 0 x 0: hidden until it is given a size
  bool fullscreen = false;   // the SDL window is in desktop full screen
  bool focused = false;
  bool minimised = false;
  bool paintPending = false;
  bool destroying = false;
};

WindowRecord* LiveWindow(HWND hwnd);
WindowRecord* WindowById(uint32_t id);
WindowRecord* LatestWindow();
std::vector<WindowRecord*> LiveWindows();  // in creation order
bool VideoReady();                          // SDL video is up, starting it on first use
// Between the client area and the SDL window's pixels (they differ in full screen, where the client
// area is scaled to fit the desktop and centred), and between client and screen coordinates.
POINT ClientFromSdl(const WindowRecord& w, int x, int y);
POINT SdlFromClient(const WindowRecord& w, int x, int y);
POINT ScreenFromClient(const WindowRecord& w, POINT p);
POINT ClientFromScreen(const WindowRecord& w, POINT p);
// Activation: sends (sync) or posts WM_ACTIVATE when focus or the minimised state change.
void ChangeActivation(WindowRecord* w, bool focused, bool minimised, bool sync);
HWND FocusWindow();

// [SECTION] Message queue (queue.cpp)
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues an input message; key and button messages update the key state when they are taken.
// With a null window only the key state changes, at the same point of the order.
void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void DropMessagesFor(HWND hwnd);

// [SECTION] SDL events (events.cpp)
void PumpEvents();  // real SDL events, then injected ones, become messages
void Inject(const SDL_Event& e);

// [SECTION] Keyboard (keyboard.cpp)
struct KeyMessage {
  UINT message;
  WPARAM vk;
  LPARAM lParam;
};
// Translates an SDL key event; false for keys without a virtual key.
bool TranslateKey(int scancode, int keycode, bool down, bool repeat, unsigned mods, KeyMessage* out);
int ScancodeOfVirtualKey(BYTE vk);
void ApplyInputState(UINT message, WPARAM wParam, LPARAM lParam);  // as the message is taken
void ReadLockState();                                               // from SDL, when video starts
WPARAM MouseKeyFlags();  // MK_SHIFT and MK_CONTROL for the keys down as SDL reported them

// [SECTION] Mouse (mouse.cpp)
void TrackCursor(const WindowRecord& w, POINT client);  // the cursor as the last mouse event placed it
POINT TrackedCursor();                                   // in screen coordinates
HWND CaptureWindow();
void ForgetWindow(HWND hwnd);  // capture and cursor state of a window going away

// [SECTION] Reset hooks
// One per concern, called by ResetAll.
void ResetFiles();
void ResetClock();
void ResetSysInfo();
void ResetFolders();
void ResetWindows();
void ResetQueue();
void ResetKeyboard();
void ResetMouse();
void ResetEvents();
void ResetMessageBoxes();

}  // namespace win32
}  // namespace plat
