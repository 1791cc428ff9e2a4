// The window: its class, rectangles and styles, and the window procedure's table driven through the
// real message queue (close requests, Alt+F4, Alt+Enter, system keys, wheel, double clicks, activation,
// paint, cursor).
#include "shell_fixture.h"

using namespace shelltest;

namespace {

// Gives each test a windowed device whose listener records calls and input events. Tests put
// messages into the queue, pump it and then compare the records, so what creation itself queued is
// drained first. There is no Direct3D device until a test calls GiveDirect3D.
class WindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    d = MakeWindowedDevice(&l);
    ASSERT_NE(d->window, nullptr);
    Pump();  // what creation queued (activation without Direct3D, the first paint) is not acted on
    l.calls.clear();
  }

  // Queues a message as input and drains the queue; true when WM_QUIT came out.
  bool Deliver(UINT message, WPARAM wParam, LPARAM lParam = 0) {
    // The message takes the queue rather than a direct call to the window procedure, so anything
    // it sets off, up to the WM_QUIT that the result reports, is handled in the same pump.
    plat::InjectMessage(d->window, message, wParam, lParam);
    return Pump();
  }

  // Builds the lParam of a key message: repeat count 1 in the low word, the scan code from bit 16,
  // Alt held in bit 29 and the key's previous state in bit 30. Alt+F4 with scan code 0x3E gives
  // 0x203E0001.
  static LPARAM KeyParam(int scanCode, bool alt, bool previous = false) {
    return static_cast<LPARAM>(1 | (scanCode << 16) | (alt ? (1 << 29) : 0) | (previous ? (1 << 30) : 0));
  }

  RecordingListener l;
  vq::cDevice* d = nullptr;
};

}  // namespace

TEST_F(WindowTest, ClassStylesAndCentredRectangle) {
  // The 640 x 480 is the client area; the window adds a dialog frame on both sides and the caption
  // on top. The centring uses this outer size, and the client rectangle is checked separately
  // further down.
  const int w = 640 + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  const int h = GetSystemMetrics(SM_CYCAPTION) + 480 + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  EXPECT_EQ(d->windowedRect.left, left);
  EXPECT_EQ(d->windowedRect.top, top);
  EXPECT_EQ(d->windowedRect.right, left + w);
  EXPECT_EQ(d->windowedRect.bottom, top + h);
  // The windowed style is WS_POPUP, WS_VISIBLE, WS_CAPTION, WS_SYSMENU and WS_MINIMIZEBOX; full
  // screen keeps just the first two. With no sizing border, the dialog frame metrics are the ones
  // that fit.
  EXPECT_EQ(d->windowedStyle, 0x90CA0000u);
  EXPECT_EQ(d->fullscreenStyle, 0x90000000u);
  EXPECT_EQ(d->fullscreenRect.right, 640);
  EXPECT_EQ(d->fullscreenRect.bottom, 480);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(d->window, GWL_STYLE)), 0x90CA0000u);
  EXPECT_EQ(GetWindowLongA(d->window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  RECT client;
  ASSERT_TRUE(GetClientRect(d->window, &client));
  EXPECT_EQ(client.right - client.left, 640);
  EXPECT_EQ(client.bottom - client.top, 480);
  EXPECT_TRUE(plat::WindowVisible(d->window));
  EXPECT_EQ(plat::WindowTitle(d->window), "vqApplication");
  // The caption is read only at creation.
  d->SetString(vq::DS_CAPTION, "Later");
  EXPECT_EQ(plat::WindowTitle(d->window), "vqApplication");
  EXPECT_STREQ(d->GetString(vq::DS_CAPTION), "Later");
}

TEST_F(WindowTest, AWindowLargerThanTheScreenStartsAtANegativePosition) {
  d->DestroyWindow();
  plat::SetScreenSize(800, 600);
  // Position and size are worked out while the window is created, so the screen and the new size
  // must be set before that call. Centring then gives (800 - 1000 - two frames) / 2, at least 100
  // pixels left of the screen.
  d->SetInt(vq::DI_WIDTH, 1000);
  d->SetInt(vq::DI_HEIGHT, 700);
  ASSERT_TRUE(d->CreateMainWindow());  // the class could be registered again
  EXPECT_EQ(d->windowedRect.left, (800 - (1000 + 2 * GetSystemMetrics(SM_CXDLGFRAME))) / 2);
  EXPECT_LT(d->windowedRect.left, 0);
  EXPECT_LT(d->windowedRect.top, 0);
}

TEST_F(WindowTest, FullScreenCreationAndModeStyles) {
  d->DestroyWindow();
  d->SetBool(vq::DB_WINDOWED, false);
  d->SetString(vq::DS_CAPTION, "Full");
  ASSERT_TRUE(d->CreateMainWindow());
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(d->window, GWL_STYLE)), 0x90000000u);
  EXPECT_EQ(GetWindowLongA(d->window, GWL_EXSTYLE) & WS_EX_TOPMOST, static_cast<LONG>(WS_EX_TOPMOST));
  EXPECT_EQ(plat::WindowTitle(d->window), "Full");
  d->ApplyWindowMode();
  EXPECT_TRUE(plat::WindowFullscreen(d->window));
  // The field is written directly, so ApplyWindowMode is tested on its own. It has to restore the
  // style, drop the topmost flag and bring back the stored windowed rectangle, although this
  // window was created full screen.
  d->windowed = true;
  d->ApplyWindowMode();
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(d->window, GWL_STYLE)), 0x90CA0000u);
  EXPECT_EQ(GetWindowLongA(d->window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_FALSE(plat::WindowFullscreen(d->window));
  RECT outer;
  GetWindowRect(d->window, &outer);
  EXPECT_EQ(outer.left, d->windowedRect.left);
  EXPECT_EQ(outer.top, d->windowedRect.top);
  EXPECT_EQ(outer.right, d->windowedRect.right);
  EXPECT_EQ(outer.bottom, d->windowedRect.bottom);
}

TEST_F(WindowTest, CreationFailures) {
  ASSERT_TRUE(vq::LogOpen("window.txt"));
  d->DestroyWindow();
  plat::SetCreateWindowFails(true);
  EXPECT_FALSE(d->CreateMainWindow());
  EXPECT_EQ(d->window, nullptr);
  // A failed window creation leaves the class registered. It has to go before the next attempt, so
  // that the second failure comes from the registration alone and logs its own line.
  d->DestroyWindow();  // nothing to destroy; the class goes
  plat::SetCreateWindowFails(false);
  plat::SetRegisterClassFails(true);
  EXPECT_FALSE(d->CreateMainWindow());
  vq::LogClose();
  EXPECT_EQ(ReadFile(work / "window.txt"), "Can't create window.\nCan't register window class.\n");
}

TEST_F(WindowTest, CloseBoxAsksOnceAndEndsTheLoop) {
  d->active = true;
  plat::InjectCloseRequest(d->window);
  EXPECT_TRUE(Pump());
  // One close request asks the listener once. On consent the window is destroyed, the device goes
  // inactive and the posted WM_QUIT is what makes Pump return true.
  EXPECT_EQ(l.Count("QueryClose"), 1);
  EXPECT_FALSE(d->active);
  EXPECT_FALSE(IsWindow(d->window));
  // The shut-down may destroy the dead handle again.
  d->DestroyWindow();
  EXPECT_EQ(d->window, nullptr);
}

TEST_F(WindowTest, AltF4AsksTwiceWhenAllowed) {
  d->active = true;
  EXPECT_TRUE(Deliver(WM_SYSKEYDOWN, VK_F4, KeyParam(0x3E, true)));
  // The key message asks first, and once that is allowed the close request it leads to asks again.
  // A listener must therefore bear being asked twice for one Alt+F4. The key itself never arrives
  // as input.
  EXPECT_EQ(l.Count("QueryClose"), 2);
  EXPECT_EQ(l.Count("OnInput"), 0);
  EXPECT_FALSE(IsWindow(d->window));
}

TEST_F(WindowTest, AVetoKeepsTheWindow) {
  l.allowClose = false;
  d->active = true;
  EXPECT_FALSE(Deliver(WM_SYSKEYDOWN, VK_F4, KeyParam(0x3E, true)));
  plat::InjectCloseRequest(d->window);
  EXPECT_FALSE(Pump());
  // A refusal ends the matter at the first question, so Alt+F4 asks once here instead of twice.
  // The second entry comes from the separate close request.
  EXPECT_EQ(l.calls, (std::vector<std::string>{"QueryClose", "QueryClose"}));  // once per request
  EXPECT_TRUE(IsWindow(d->window));
  EXPECT_TRUE(d->active);
}

TEST_F(WindowTest, CloseMessageSentStraightIsNotAsked) {
  // The question belongs to the steps before WM_CLOSE. Once that message arrives the window is
  // destroyed unasked, so code that posts it directly bypasses the listener's veto.
  EXPECT_TRUE(Deliver(WM_CLOSE, 0));
  EXPECT_EQ(l.Count("QueryClose"), 0);
  EXPECT_FALSE(IsWindow(d->window));
}

TEST_F(WindowTest, AltEnterSwitchesWithoutAKeyEvent) {
  Deliver(WM_SYSKEYDOWN, VK_RETURN, KeyParam(0x1C, true));
  EXPECT_EQ(l.Count("OnInput"), 0);
  EXPECT_FALSE(d->GetBool(vq::DB_WINDOWED));  // no Direct3D device yet: only stored
  // The second Alt+Enter flips the stored setting back, which shows a toggle rather than a fixed
  // switch to full screen.
  Deliver(WM_SYSKEYDOWN, VK_RETURN, KeyParam(0x1C, true));
  EXPECT_TRUE(d->GetBool(vq::DB_WINDOWED));
  // Enter without Alt is an ordinary key.
  Deliver(WM_KEYDOWN, VK_RETURN, KeyParam(0x1C, false));
  ASSERT_EQ(l.events.size(), 1u);
  EXPECT_EQ(l.events[0].type, vq::EVENT_KEY_DOWN);
  EXPECT_EQ(l.events[0].code, VK_RETURN);
  EXPECT_EQ(l.events[0].character, 0x0Du);
}

TEST_F(WindowTest, SystemKeysAreKeyEvents) {
  plat::InjectVirtualKey(VK_MENU, true);
  plat::InjectVirtualKey('X', true);
  plat::InjectVirtualKey('X', false);
  plat::InjectVirtualKey(VK_MENU, false);
  plat::InjectVirtualKey(VK_F10, true);
  plat::InjectVirtualKey(VK_F10, false);
  EXPECT_FALSE(Pump());
  const struct {
    int type;
    int code;
  } expected[] = {{vq::EVENT_KEY_DOWN, VK_MENU}, {vq::EVENT_KEY_DOWN, 'X'}, {vq::EVENT_KEY_UP, 'X'},
                  {vq::EVENT_KEY_UP, VK_MENU},   {vq::EVENT_KEY_DOWN, VK_F10}, {vq::EVENT_KEY_UP, VK_F10}};
  // Stops the test if the count is wrong, since the loop and the checks after it index the events
  // directly.
  ASSERT_EQ(l.events.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(l.events[i].type, expected[i].type) << i;
    EXPECT_EQ(l.events[i].code, expected[i].code) << i;
  }
  EXPECT_TRUE(l.events[1].modifiers & vq::MOD_ALT);
  // Windows delivers F10 as a system key even without Alt, so the modifier must come from the
  // state of Alt and not from the kind of message.
  EXPECT_FALSE(l.events[4].modifiers & vq::MOD_ALT);
  EXPECT_TRUE(IsWindow(d->window));
}

TEST_F(WindowTest, WheelNotches) {
  // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages. The client area's
  // corner is added here so that the event should come back as (30, 40) wherever the window
  // stands.
  POINT origin = {0, 0};
  ClientToScreen(d->window, &origin);
  const struct {
    int delta;
    int notches;
  } cases[] = {{120, 1}, {-240, -2}, {60, 0}, {-119, 0}, {360, 3}};
  for (const auto& c : cases) {
    l.events.clear();
    Deliver(WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta), MAKELPARAM(origin.x + 30, origin.y + 40));
    ASSERT_EQ(l.events.size(), 1u);
    EXPECT_EQ(l.events[0].type, vq::EVENT_WHEEL);
    EXPECT_EQ(l.events[0].code, 0);
    EXPECT_EQ(l.events[0].wheel, c.notches) << c.delta;
    EXPECT_EQ(l.events[0].x, 30.0f);  // screen coordinates brought into the client area
    EXPECT_EQ(l.events[0].y, 40.0f);
  }
  // A wheel notch injected as the window system reports it, at the cursor, brought into the client area.
  plat::InjectMouseMove(70, 80);
  Pump();
  l.events.clear();
  plat::InjectMouseWheel(1.0f);
  Pump();
  ASSERT_EQ(l.events.size(), 1u);
  EXPECT_EQ(l.events[0].wheel, 1);
  EXPECT_EQ(l.events[0].x, 70.0f);
  EXPECT_EQ(l.events[0].y, 80.0f);
}

TEST_F(WindowTest, DoubleClickSequence) {
  plat::InjectMouseButton(1, true, 1, 10, 20);
  plat::InjectMouseButton(1, false, 1, 10, 20);
  plat::InjectMouseButton(1, true, 2, 10, 20);
  plat::InjectMouseButton(1, false, 2, 10, 20);
  Pump();
  std::vector<vq::sInputEvent> buttons;
  for (const vq::sInputEvent& e : l.events) {
    // Only button events are kept, so other input the injection may cause cannot shift the
    // positions compared below.
    if (e.type == vq::EVENT_BUTTON_DOWN || e.type == vq::EVENT_BUTTON_UP) buttons.push_back(e);
  }
  ASSERT_EQ(buttons.size(), 4u);
  const int types[] = {vq::EVENT_BUTTON_DOWN, vq::EVENT_BUTTON_UP, vq::EVENT_BUTTON_DOWN, vq::EVENT_BUTTON_UP};
  // The second press arrives as a double-click message. It is reported as an ordinary press with
  // MOD_REPEAT set, and neither release carries the flag.
  const unsigned repeat[] = {0, 0, vq::MOD_REPEAT, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(buttons[i].type, types[i]) << i;
    EXPECT_EQ(buttons[i].code, VK_LBUTTON) << i;
    EXPECT_EQ(buttons[i].modifiers & vq::MOD_REPEAT, repeat[i]) << i;
    EXPECT_EQ(buttons[i].x, 10.0f);
    EXPECT_EQ(buttons[i].y, 20.0f);
  }
  EXPECT_EQ(plat::SetFocusCount(), 1);  // the press focuses, the double click does not
  // Right and middle buttons carry their own codes.
  l.events.clear();
  Deliver(WM_RBUTTONDOWN, 0, MAKELPARAM(1, 2));
  // Clears the marks of earlier presses, so the flag checked next can only come from the double
  // click.
  d->ClearKeyFlags();
  Deliver(WM_MBUTTONDBLCLK, 0, MAKELPARAM(1, 2));
  // A double click marks the button and captures the mouse like a press.
  EXPECT_EQ(d->GetInput()->keyFlags[VK_MBUTTON], vq::KEY_WENT_DOWN);
  EXPECT_TRUE(d->GetInput()->captured);
  Deliver(WM_MBUTTONUP, 0, MAKELPARAM(1, 2));
  EXPECT_FALSE(d->GetInput()->captured);
  ASSERT_EQ(l.events.size(), 3u);
  EXPECT_EQ(l.events[0].code, VK_RBUTTON);
  EXPECT_EQ(l.events[1].code, VK_MBUTTON);
  EXPECT_EQ(l.events[1].modifiers & vq::MOD_REPEAT, static_cast<unsigned>(vq::MOD_REPEAT));
  EXPECT_EQ(l.events[1].lastDownCode, VK_MBUTTON);
  EXPECT_EQ(l.events[2].type, vq::EVENT_BUTTON_UP);
}

TEST_F(WindowTest, ActivationNeedsDirect3DAndCountsMinimisedAsInactive) {
  d->active = true;
  Deliver(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0));
  EXPECT_TRUE(d->active);  // before the Direct3D start-up: not acted on
  EXPECT_TRUE(l.calls.empty());
  GiveDirect3D(d);
  // The rows form a chain, since each starts from the state the last one left, and the first from
  // active. A call is expected only when the state changes, so reordering rows changes the
  // expected calls. Being minimised outweighs WA_ACTIVE.
  const struct {
    int state;
    int minimised;
    bool active;
    const char* call;
  } cases[] = {
      {WA_ACTIVE, 1, false, "OnDeactivate"},  // activated while minimised
      {WA_INACTIVE, 0, false, nullptr},       // no change: no call
      {WA_CLICKACTIVE, 0, true, "OnActivate"},
      {WA_ACTIVE, 0, true, nullptr},
      {WA_INACTIVE, 0, false, "OnDeactivate"},
  };
  for (const auto& c : cases) {
    l.calls.clear();
    // WM_ACTIVATE holds the activation state in the low word and the minimised flag in the high
    // word.
    Deliver(WM_ACTIVATE, MAKEWPARAM(c.state, c.minimised));
    EXPECT_EQ(d->active, c.active) << c.state << "/" << c.minimised;
    EXPECT_EQ(l.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
  }
}

TEST_F(WindowTest, PaintRendersOnlyWindowedWithDirect3D) {
  Deliver(WM_PAINT, 0);
  EXPECT_EQ(l.Count("Render"), 0);
  GiveDirect3D(d);
  plat::InjectExposure(d->window);
  Pump();
  EXPECT_EQ(l.Count("Render"), 1);
  EXPECT_FALSE(plat::PaintPending(d->window));  // validated by the default handling
  // The same exposure in full screen must not render, so the count stays at the 1 from the
  // windowed paint.
  d->windowed = false;
  plat::InjectExposure(d->window);
  Pump();
  EXPECT_EQ(l.Count("Render"), 1);
}

TEST_F(WindowTest, CursorHiddenOverTheClientAreaWhileActive) {
  d->active = true;
  // The low word of lParam is the hit-test code. The cursor is hidden only if that is HTCLIENT and
  // the device is active; each of the two later messages breaks one of these conditions and must
  // leave it visible.
  Deliver(WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_TRUE(plat::CursorHidden());
  Deliver(WM_SETCURSOR, 0, MAKELPARAM(2, WM_MOUSEMOVE));  // the caption
  EXPECT_FALSE(plat::CursorHidden());
  d->active = false;
  Deliver(WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_FALSE(plat::CursorHidden());
}

TEST_F(WindowTest, DestroyWindowUnregistersTheClassWhileTheDeviceExists) {
  // DestroyWindow sets the member to null, so the handle is kept here to ask afterwards whether
  // the window is really gone.
  HWND w = d->window;
  d->DestroyWindow();
  EXPECT_EQ(d->window, nullptr);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(Pump());  // WM_DESTROY posted the quit
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "VQ_WINDOW_CLASS";
  wc.hInstance = TestInstance();
  // Registering a name that the same instance already holds fails with 0, so success proves that
  // the device gave its class up. The test then removes its own registration, which would
  // otherwise block the next window created in this process.
  EXPECT_NE(RegisterClassA(&wc), 0);
  UnregisterClassA("VQ_WINDOW_CLASS", TestInstance());
}
