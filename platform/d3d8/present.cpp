// Presenting: the back buffer goes into an SDL streaming texture (ARGB8888, the same words as
// A8R8G8B8) drawn one to one in a window, or scaled and letterboxed in desktop full screen. On a real
// display a present waits for the display refresh (vsync, or our own wait where the renderer has
// none); headless presents never wait.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "d3d8/internal.h"
#include "d3d8/pacing.h"
#include "win32/shared.h"

namespace plat::d3d8impl {

struct Presenter {
  SDL_Window* window = nullptr;
  Uint32 windowId = 0;
  SDL_Renderer* renderer = nullptr;
  bool ownsRenderer = false;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  Pacing pacing = Pacing::kNone;
  FramePacer pacer;
};

namespace {

int64_t NowMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The refresh interval of the display the window is on.
int64_t WindowRefreshInterval(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return RefreshInterval(0);
  return RefreshInterval(mode.refresh_rate);
}

void ChooseRendererPacing(Presenter* p) {
  SDL_RendererInfo info{};
  const bool known = SDL_GetRendererInfo(p->renderer, &info) == 0;
  const bool software = !known || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  const bool vsync = known && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  p->pacing = ChoosePacing(IsHeadless(), software, vsync);
  p->pacer = FramePacer();
  // SDL imitates vsync for a software renderer with a wait of its own, in whole milliseconds; ours
  // keeps to the display's interval, and two waits would miss refreshes.
  if (p->pacing == Pacing::kWait && vsync) SDL_RenderSetVSync(p->renderer, 0);
}

// The window may have gone first (taking its renderer and textures with it): only what still
// exists is destroyed.
void ReleaseRenderer(Presenter* p) {
  SDL_Window* window = p->windowId ? SDL_GetWindowFromID(p->windowId) : nullptr;
  if (window == p->window && window && SDL_GetRenderer(window) == p->renderer) {
    if (p->texture) SDL_DestroyTexture(p->texture);
    if (p->ownsRenderer) SDL_DestroyRenderer(p->renderer);
  }
  *p = Presenter();
}

bool Prepare(Presenter* p, SDL_Window* window, int width, int height) {
  if (p->window != window || SDL_GetWindowFromID(p->windowId) != window) {
    ReleaseRenderer(p);
    p->window = window;
    p->windowId = SDL_GetWindowID(window);
    p->renderer = SDL_GetRenderer(window);
    if (!p->renderer) {
      Uint32 flags = IsHeadless() ? 0 : SDL_RENDERER_PRESENTVSYNC;
      p->renderer = SDL_CreateRenderer(window, -1, flags);
      if (!p->renderer) p->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
      p->ownsRenderer = p->renderer != nullptr;
    }
    if (p->renderer) ChooseRendererPacing(p);
  }
  if (!p->renderer) return false;
  if (!p->texture || p->width != width || p->height != height) {
    if (p->texture) SDL_DestroyTexture(p->texture);
    p->texture = SDL_CreateTexture(p->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    p->width = width;
    p->height = height;
  }
  return p->texture != nullptr;
}

}  // namespace

Presenter* CreatePresenter() { return new Presenter(); }

void DestroyPresenter(Presenter* presenter) {
  ReleaseRenderer(presenter);
  delete presenter;
}

void PresentFrame(Presenter* presenter, HWND window, bool fullScreen, const d3d8test::Frame& frame) {
  SDL_Window* sdlWindow = SdlWindowOf(window);
  if (!sdlWindow || frame.width <= 0 || !Prepare(presenter, sdlWindow, frame.width, frame.height)) return;
  SDL_UpdateTexture(presenter->texture, nullptr, frame.pixels.data(), frame.width * 4);
  SDL_SetRenderDrawColor(presenter->renderer, 0, 0, 0, 255);
  SDL_RenderClear(presenter->renderer);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(presenter->renderer, &outW, &outH);
  SDL_Rect dest{0, 0, outW, outH};
  if (fullScreen && outW > 0 && outH > 0) {
    // The largest size with the back buffer's aspect that fits, centred.
    if ((int64_t)outW * frame.height > (int64_t)outH * frame.width) {
      dest.w = (int)((int64_t)outH * frame.width / frame.height);
      dest.x = (outW - dest.w) / 2;
    } else {
      dest.h = (int)((int64_t)outW * frame.height / frame.width);
      dest.y = (outH - dest.h) / 2;
    }
  }
  SDL_RenderCopy(presenter->renderer, presenter->texture, nullptr, &dest);
  if (presenter->pacing == Pacing::kWait) {
    const int64_t wait = PacingWait(presenter->pacer, NowMicroseconds(), WindowRefreshInterval(sdlWindow));
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
  }
  SDL_RenderPresent(presenter->renderer);
  // A renderer may report vsync and yet not wait (some X servers): then we wait ourselves.
  if (presenter->pacing == Pacing::kVsync &&
      VsyncIneffective(presenter->pacer, NowMicroseconds(), WindowRefreshInterval(sdlWindow))) {
    presenter->pacing = Pacing::kWait;
  }
}

}  // namespace plat::d3d8impl
