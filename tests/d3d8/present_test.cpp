// Presenting into a real (headless) SDL window: one to one when windowed, letterboxed when full
// screen, and the captured frame matching what the window shows.
#include <SDL.h>

#include "fixture.h"
#include "win32/shared.h"
#include "win32/user.h"

namespace {

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProcA(hwnd, message, wParam, lParam); }

// Adds a real window to the device fixture. Tests call MakeWindowDevice first, paint and present,
// then compare what Shown reads from the window with the captured frame.
class PresentTest : public D3D8Test {
 protected:
  void TearDown() override {
    // The device is released before its window is destroyed, and the class is unregistered last,
    // because Windows refuses that while a window of the class exists.
    D3D8Test::TearDown();
    if (window_) DestroyWindow(window_);
    UnregisterClassA("VQ_D3D8_TEST", nullptr);
  }

  // A device presenting into a window of the given size.
  void MakeWindowDevice(int windowW, int windowH, UINT width, UINT height, bool windowed) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "VQ_D3D8_TEST";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "VQ_D3D8_TEST", "present", WS_POPUP | WS_VISIBLE, 0, 0, windowW, windowH, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    sdl_ = plat::SdlWindowOf(window_);
    ASSERT_NE(sdl_, nullptr);
    // device_ is one slot shared with the base fixture, so its first device must go before
    // CreateDevice writes a new one there. The new device gets no buffers or shader state, so
    // these tests paint with Clear alone.
    ReleaseDevice();
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = windowed ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_FLIP;
    pp.hDeviceWindow = window_;
    pp.Windowed = windowed;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device_), D3D_OK);
  }

  // What the window shows, read back from its renderer.
  plat::d3d8test::Frame Shown() {
    plat::d3d8test::Frame f;
    SDL_Renderer* renderer = SDL_GetRenderer(sdl_);
    EXPECT_NE(renderer, nullptr);
    // A missing renderer has already been recorded as a failure; the empty frame then fails the
    // size checks of the tests that make them.
    if (!renderer) return f;
    SDL_GetRendererOutputSize(renderer, &f.width, &f.height);
    f.pixels.resize((size_t)f.width * f.height);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, f.pixels.data(), f.width * 4), 0);
    return f;
  }

  HWND window_ = nullptr;
  SDL_Window* sdl_ = nullptr;
};

}  // namespace

TEST_F(PresentTest, WindowedShowsTheBackBufferOneToOne) {
  MakeWindowDevice(64, 48, 64, 48, true);
  // The right and bottom edges are exclusive: columns 10 to 19 and rows 10 to 29 turn red, so (15,
  // 20) is inside and (30, 20) outside.
  D3DRECT square{10, 10, 20, 30};
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080u, 1.0f, 0);
  device_->Clear(1, &square, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  plat::d3d8test::Frame shown = Shown();
  ASSERT_EQ(shown.width, 64);
  ASSERT_EQ(shown.height, 48);
  EXPECT_EQ(shown.pixels, plat::d3d8test::LastPresented().pixels);
  EXPECT_EQ(shown.At(15, 20), 0xFFFF0000u);
  EXPECT_EQ(shown.At(30, 20), 0xFF204080u);
}

TEST_F(PresentTest, FullScreenIsScaledAndLetterboxed) {
  MakeWindowDevice(128, 48, 32, 24, false);  // twice the size, and a 32-pixel border each side
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  plat::d3d8test::Frame shown = Shown();
  ASSERT_EQ(shown.width, 128);
  ASSERT_EQ(shown.height, 48);
  // The scale is the smaller of 128 / 32 and 48 / 24, so 2, and the picture fills columns 32 to
  // 95. Columns 5 and 122 are border, while 33 and 94 lie just inside the picture.
  EXPECT_EQ(shown.At(5, 24) & 0xFFFFFF, 0u);
  EXPECT_EQ(shown.At(122, 24) & 0xFFFFFF, 0u);
  EXPECT_EQ(shown.At(33, 1), 0xFF00FF00u);
  EXPECT_EQ(shown.At(94, 46), 0xFF00FF00u);
}

TEST_F(PresentTest, DeviceMayOutliveItsWindow) {
  MakeWindowDevice(32, 32, 32, 32, true);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  DestroyWindow(window_);
  // Null tells TearDown that the window is already gone.
  window_ = nullptr;
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);  // shown nowhere, still captured
  EXPECT_EQ(plat::d3d8test::PresentCount(), 2);
}

TEST_F(PresentTest, SkippedPresentsSucceedAndLeaveWindowAndCaptureAlone) {
  MakeWindowDevice(32, 32, 32, 32, true);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  plat::d3d8test::SkipPresents(true);
  // The red frame is presented but skipped, so the count, the capture and the window must all stay
  // with the blue one.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(plat::d3d8test::PresentCount(), 1);
  EXPECT_EQ(plat::d3d8test::LastPresented().At(5, 5), 0xFF0000FFu);
  EXPECT_EQ(Shown().At(5, 5), 0xFF0000FFu);
  plat::d3d8test::SkipPresents(false);
  // Nothing is drawn again before this present, so red in the window shows that the skipped one
  // left the back buffer intact.
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(plat::d3d8test::PresentCount(), 2);
  EXPECT_EQ(Shown().At(5, 5), 0xFFFF0000u);
}
