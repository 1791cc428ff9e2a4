// MessageBoxA: an SDL message box on a display; on stderr when headless or under CI, so it never
// blocks. Every call is recorded for tests.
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
  bool shown = false;
  if (!IsHeadless() && win32::VideoReady()) {
    Uint32 kind = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    shown = SDL_ShowSimpleMessageBox(kind, c, t, SdlWindowOf(owner)) == 0;
  }
  if (!shown) fprintf(stderr, "%s: %s\n", c, t);
  return IDOK;
}
