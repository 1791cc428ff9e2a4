// What the Win32 stand-in's own source files share and nobody else sees: path and text conversions,
// the reset hook of each concern (for plat::ResetAll), the window records, and the links between the
// queue, the windows, the keyboard, the mouse and the SDL event translation.
#pragma once

#include <cstdint>
#include <string>

#include "win32/kernel.h"
#include "win32/user.h"

union SDL_Event;
struct SDL_Window;

namespace plat {
namespace win32 {

// ---- Text and paths (paths.cpp, codepage.cpp)
std::string Utf8FromWide(const wchar_t* s);
std::wstring WideFromUtf8(const std::string& s);
// The engine's `\` separators become `/` on the way to the file system.
std::string PathFromNarrow(const char* path);
std::string PathFromWide(const wchar_t* path);
wchar_t WideFromCp1252(unsigned char c);
void SetLastError(DWORD error);
DWORD ErrorFromErrno(int err);
bool MakeDirectories(const std::string& path, bool* existed);  // mkdir -p

// ---- Reset hooks, one per concern, called by ResetAll.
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
