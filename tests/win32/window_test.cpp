// Windows: classes, creation and its synchronous messages, outer and client geometry, the switch to
// desktop full screen and back, destruction, system metrics, the creation faults, and activation from
// focus, minimise and restore.
#include "window_fixture.h"

#include "win32/shared.h"

namespace {

using namespace w32test;

TEST_F(WindowTest, ClassesRegisterOnceAndUnregisterWithoutWindows) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "vq_window_class";  // names compare without case
  // SetUp() has already registered this name in capitals, so this is a duplicate and returns 0.
  EXPECT_EQ(RegisterClassA(&wc), 0);
  MakeWindow();
  EXPECT_FALSE(UnregisterClassA("VQ_WINDOW_CLASS", instance));  // it still has a window
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassA("VQ_WINDOW_CLASS", instance));
  // The class went with the call above, so there is nothing left to unregister.
  EXPECT_FALSE(UnregisterClassA("VQ_WINDOW_CLASS", instance));
  EXPECT_NE(RegisterClassA(&wc), 0);  // a second device can register again
  plat::SetRegisterClassFails(true);
  // A fresh name, so the 0 below can come only from the forced failure and not from a duplicate.
  wc.lpszClassName = "other";
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(CreateWindowExA(0, "no such class", "", kWindowed, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr),
            nullptr);
}

TEST_F(WindowTest, ResourcesAreDistinctHandles) {
  HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HGDIOBJ brush = GetStockObject(BLACK_BRUSH);
  EXPECT_NE(icon, nullptr);
  EXPECT_NE(arrow, nullptr);
  EXPECT_NE(brush, nullptr);
  // The two handle types differ, so both are cast to void* before they are compared.
  EXPECT_NE((void*)icon, (void*)arrow);
  EXPECT_NE((void*)arrow, brush);
  // Asking again for the same cursor gives the same handle, so code may compare cursors by handle.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(GetStockObject(0), nullptr);
}

TEST_F(WindowTest, CreationSendsCreateAndActivatesWhenShownAndQueuesAPaint) {
  // MakeWindow() is not used because it drains and clears the messages this test has to see. The
  // style alone makes the window visible; there is no ShowWindow call.
  HWND h = CreateWindowExA(0, "VQ_WINDOW_CLASS", "Marrowkin", kWindowed, 97, 28, 646, 505, nullptr, nullptr, instance,
                           nullptr);
  ASSERT_NE(h, nullptr);
  // Sent inside the call: WM_CREATE, then the activation of the newly shown window.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_ACTIVATE}));
  EXPECT_EQ(Trace()[1].wParam, (WPARAM)WA_ACTIVE);
  EXPECT_EQ(GetFocus(), h);
  EXPECT_TRUE(plat::WindowVisible(h));
  EXPECT_TRUE(plat::HasSdlWindow(h));  // the dummy driver makes windows too
  EXPECT_EQ(plat::SdlWindowOf(h) != nullptr, true);
  EXPECT_EQ(plat::WindowTitle(h), "Marrowkin");
  Trace().clear();
  // The paint is queued and not sent, so it reaches the trace only once the queue is drained. No
  // quit was posted, hence false.
  EXPECT_FALSE(Drain());
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_PAINT}));  // validated by DefWindowProcA: once
  EXPECT_FALSE(plat::PaintPending(h));
}

TEST_F(WindowTest, CreateReturningMinusOneFailsTheCreation) {
  Handler() = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return m == WM_CREATE ? -1 : DefWindowProcA(h, m, w, l); };
  EXPECT_EQ(CreateWindowExA(0, "VQ_WINDOW_CLASS", "", kWindowed, 0, 0, 100, 100, nullptr, nullptr, instance, nullptr),
            nullptr);
  // The window never became active, so no WM_ACTIVATE appears, but the two destroy messages still
  // come and let a procedure release what it set up in WM_CREATE.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  plat::SetCreateWindowFails(true);
  // The handler that returns -1 is removed first, so the null below can come only from the forced
  // failure. That failure happens before the procedure is called, which the empty trace shows.
  Handler() = nullptr;
  Trace().clear();
  EXPECT_EQ(CreateWindowExA(0, "VQ_WINDOW_CLASS", "", kWindowed, 0, 0, 100, 100, nullptr, nullptr, instance, nullptr),
            nullptr);
  EXPECT_TRUE(Trace().empty());
}

TEST_F(WindowTest, OuterAndClientRectanglesConvertWithTheSystemMetrics) {
  int fx = GetSystemMetrics(SM_CXDLGFRAME), fy = GetSystemMetrics(SM_CYDLGFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
  EXPECT_GT(fx, 0);
  EXPECT_GT(cap, 0);
  // The frame counts on both sides but the caption only once. With a frame of 3 and a caption of
  // 19, a 640 x 480 client needs 646 x 505 outside, the size MakeWindow() uses.
  int W = 640 + 2 * fx, H = cap + 480 + 2 * fy;
  HWND h = CreateWindowExA(0, "VQ_WINDOW_CLASS", "", kWindowed, 189, 131, W, H, nullptr, nullptr, instance, nullptr);
  RECT c, o;
  ASSERT_TRUE(GetClientRect(h, &c));
  EXPECT_EQ(c.right, 640);
  EXPECT_EQ(c.bottom, 480);
  ASSERT_TRUE(GetWindowRect(h, &o));
  EXPECT_EQ(o.left, 189);
  EXPECT_EQ(o.top, 131);
  EXPECT_EQ(o.right, 189 + W);
  EXPECT_EQ(o.bottom, 131 + H);
  POINT p = {0, 0};
  ClientToScreen(h, &p);
  EXPECT_EQ(p.x, 189 + fx);
  // The caption lies inside the top frame, so the client starts below both; with the same figures
  // that is 22 pixels under the outer top edge.
  EXPECT_EQ(p.y, 131 + fy + cap);
  ScreenToClient(h, &p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  RECT r = c;
  // A RECT is laid out as two POINTs, so a count of 2 maps both corners in one call. A null target
  // window means the screen.
  MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 189 + fx);
  EXPECT_EQ(r.bottom, 131 + fy + cap + 480);
  // Without a caption the outer rectangle is the client area.
  HWND popup = CreateWindowExA(0, "VQ_WINDOW_CLASS", "", kFullscreen, 5, 6, 70, 80, nullptr, nullptr, instance, nullptr);
  GetWindowRect(popup, &o);
  GetClientRect(popup, &c);
  EXPECT_EQ(o.left, 5);
  EXPECT_EQ(o.right - o.left, 70);
  EXPECT_EQ(c.right, 70);
  EXPECT_EQ(c.bottom, 80);
}

TEST_F(WindowTest, ScreenSizeComesFromTheDesktopOrTheOverride) {
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
  plat::SetScreenSize(600, 400);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 600);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 400);
  // An index that is not known gives 0 and not an error.
  EXPECT_EQ(GetSystemMetrics(12345), 0);
}

TEST_F(WindowTest, FullScreenStyleAndRectangleSwitchToDesktopFullScreenAndBack) {
  MakeWindow();
  RECT saved;
  // The outer rectangle has to be kept before the switch, as the way back depends on it.
  GetWindowRect(hwnd, &saved);
  // The engine's full-screen mode: the captionless style, topmost, at (0, 0, 640, 480).
  SetWindowLongA(hwnd, GWL_STYLE, (LONG)kFullscreen);
  EXPECT_FALSE(plat::WindowFullscreen(hwnd));  // not before the frame changes
  // The extended style is read back and changed by one bit, so its other bits survive the switch.
  SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_TOPMOST);
  // The style changes only store values; this call, with SWP_FRAMECHANGED, puts them into effect.
  // Both must therefore be made before it, on the way in and on the way back.
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 640, 480, SWP_FRAMECHANGED));
  EXPECT_TRUE(plat::WindowFullscreen(hwnd));
  EXPECT_EQ((DWORD)GetWindowLongA(hwnd, GWL_STYLE), kFullscreen);
  RECT c, o;
  GetClientRect(hwnd, &c);
  EXPECT_EQ(c.right, 640);  // the client stays the picture's size; presenting scales it
  EXPECT_EQ(c.bottom, 480);
  GetWindowRect(hwnd, &o);
  EXPECT_EQ(o.left, 0);
  EXPECT_EQ(o.right, 640);
  // Back to the windowed style and the saved rectangle.
  SetWindowLongA(hwnd, GWL_STYLE, (LONG)kWindowed);
  SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) & ~WS_EX_TOPMOST);
  Trace().clear();
  // SetWindowPos takes a width and a height, so they are worked out from the saved edges. The
  // windowed style must be back by now, or the saved outer size would be taken for the client's
  // and the 640 x 480 checks below would fail.
  SetWindowPos(hwnd, HWND_NOTOPMOST, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top,
               SWP_FRAMECHANGED);
  EXPECT_FALSE(plat::WindowFullscreen(hwnd));
  GetWindowRect(hwnd, &o);
  EXPECT_EQ(o.left, saved.left);
  EXPECT_EQ(o.top, saved.top);
  EXPECT_EQ(o.right, saved.right);
  EXPECT_EQ(o.bottom, saved.bottom);
  GetClientRect(hwnd, &c);
  EXPECT_EQ(c.right, 640);
  EXPECT_EQ(c.bottom, 480);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_TRUE(plat::PaintPending(hwnd));  // the windowed picture is drawn again
}

TEST_F(WindowTest, FullScreenWindowMadeAtZeroSizeWaitsForItsPlace) {
  // The style is the full-screen one from the start, but the rectangle is empty, so showing the
  // window must not switch the screen yet.
  HWND h = CreateWindowExA(WS_EX_TOPMOST, "VQ_WINDOW_CLASS", "", kFullscreen, 0, 0, 0, 0, nullptr, nullptr, instance,
                           nullptr);
  ASSERT_NE(h, nullptr);
  ShowWindow(h, SW_SHOW);
  RECT c;
  GetClientRect(h, &c);
  EXPECT_EQ(c.right, 0);
  EXPECT_FALSE(plat::WindowFullscreen(h));
  SetWindowLongA(h, GWL_STYLE, (LONG)kFullscreen);
  // The style set above is the one the window already has, so the switch comes from this call,
  // which gives it a real size and reports the frame change.
  SetWindowPos(h, HWND_TOPMOST, 0, 0, 640, 480, SWP_FRAMECHANGED);
  EXPECT_TRUE(plat::WindowFullscreen(h));
  GetClientRect(h, &c);
  EXPECT_EQ(c.right, 640);
  EXPECT_EQ(c.bottom, 480);
  EXPECT_EQ(Trace().back().message, (UINT)WM_SIZE);
  // The width is in the low word and the height in the high word of the new client size: 640 and
  // 480 give 0x01E00280.
  EXPECT_EQ(Trace().back().lParam, MAKELPARAM(640, 480));
}

TEST_F(WindowTest, DestroyTwiceSendsNothingTheSecondTime) {
  MakeWindow();
  EXPECT_TRUE(DestroyWindow(hwnd));
  // The window was active, so it is told of losing that before it is destroyed.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(Trace()[0].wParam, (WPARAM)WA_INACTIVE);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(plat::SdlWindowOf(hwnd), nullptr);
  Trace().clear();
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_TRUE(Trace().empty());
  // The values are not zero beforehand, so the check on r.right proves that the failed call
  // cleared the rectangle and did not leave it alone.
  RECT r = {1, 2, 3, 4};
  EXPECT_FALSE(GetClientRect(hwnd, &r));
  EXPECT_EQ(r.right, 0);  // always filled
  EXPECT_FALSE(SetWindowPos(hwnd, nullptr, 0, 0, 1, 1, 0));
  // 0 is the result for a dead window, although the style it was made with is not 0.
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), 0);
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
}

TEST_F(WindowTest, ResetAllForgetsWindowsClassesAndAPendingQuit) {
  MakeWindow();
  // A quit and a posted message are both left waiting, so the single PeekMessageA below finds
  // nothing only if the reset dropped both.
  PostQuitMessage(0);
  PostMessageA(hwnd, WM_NULL, 0, 0);
  Trace().clear();
  plat::ResetAll();
  EXPECT_TRUE(Trace().empty());  // destroyed without messages
  EXPECT_FALSE(IsWindow(hwnd));
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  WNDCLASSA wc = {};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "VQ_WINDOW_CLASS";
  // A name that is still registered gives 0, so a result other than 0 proves the old class is
  // gone.
  EXPECT_NE(RegisterClassA(&wc), 0);
}

TEST_F(WindowTest, ActivationFollowsFocusMinimiseAndRestore) {
  MakeWindow();
  auto activations = [] {
    std::vector<WPARAM> r;
    for (const Msg& m : Trace())
      if (m.message == WM_ACTIVATE) r.push_back(m.wParam);
    return r;
  };
  plat::InjectFocus(false);
  plat::InjectFocus(false);  // no change, no message
  plat::InjectFocus(true);
  // The high word of the activation tells the two losses apart: 0 when only the focus went, 1 when
  // the window was minimised.
  plat::InjectMinimise();
  // The window is already inactive from being minimised, so losing the focus as well must add no
  // second WM_ACTIVATE.
  plat::InjectFocus(false);
  plat::InjectRestore();
  plat::InjectFocus(true);
  Drain();
  EXPECT_EQ(activations(), (std::vector<WPARAM>{MAKEWPARAM(WA_INACTIVE, 0), MAKEWPARAM(WA_ACTIVE, 0),
                                                MAKEWPARAM(WA_INACTIVE, 1), MAKEWPARAM(WA_ACTIVE, 0)}));
  EXPECT_EQ(Messages().back(), (UINT)WM_PAINT);  // restoring repaints
  Trace().clear();
  ShowWindow(hwnd, SW_MINIMIZE);  // sent, not queued
  EXPECT_EQ(activations(), (std::vector<WPARAM>{MAKEWPARAM(WA_INACTIVE, 1)}));
  DefWindowProcA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  // DefWindowProcA restores the window inside the call, so the activation is in the trace without
  // a Drain().
  EXPECT_EQ(activations().back(), MAKEWPARAM(WA_ACTIVE, 0));
}

TEST_F(WindowTest, ActivatingAnotherWindowDeactivatesTheFirst) {
  MakeWindow();
  HWND other = CreateWindowExA(0, "VQ_WINDOW_CLASS", "", kWindowed, 0, 0, 100, 100, nullptr, nullptr, instance, nullptr);
  Drain();
  // Creating the second window left messages of its own, which would otherwise stand in front of
  // the four expected below.
  Trace().clear();
  plat::InjectFocus(true, other);
  plat::InjectFocus(true, hwnd);
  Drain();
  std::vector<WPARAM> act;
  for (const Msg& m : Trace())
    if (m.message == WM_ACTIVATE) act.push_back(m.wParam);
  EXPECT_EQ(act, (std::vector<WPARAM>{WA_INACTIVE, WA_ACTIVE, WA_INACTIVE, WA_ACTIVE}));
  EXPECT_EQ(GetFocus(), hwnd);
}

}  // namespace
