// MessageBoxA: the text on standard error, and an SDL message box as well on a display (never when
// headless, so it never blocks a test). Every call is recorded for tests.
#include <SDL.h>
#include <cstdio>

#include "win32/internal.h"
#include "win32/shared.h"
#include "win32/testing.h"

namespace plat {
namespace win32 {
namespace {
std::vector<MessageBoxCall> g_boxes;
}  // namespace

void ResetMessageBoxes() { g_boxes.clear(); }
}  // namespace win32

const std::vector<MessageBoxCall>& MessageBoxCalls() { return win32::g_boxes; }

}  // namespace plat

using namespace plat;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const char* t = text ? text : "";
  const char* c = caption ? caption : "Error";
  win32::g_boxes.push_back(MessageBoxCall{t, c, type});
  // Standard error always has the text: it is the only place it shows when there is no display.
  fprintf(stderr, "%s: %s\n", c, t);
  if (!IsHeadless() && win32::VideoReady()) {
    Uint32 kind = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(kind, c, t, SdlWindowOf(owner));
  }
  return IDOK;
}
