// The message queue and the default window procedure: the close sequences, WM_QUIT and WM_PAINT
// priorities, messages for a destroyed window, activation from focus, minimise and restore.
#include "window_fixture.h"

namespace {

using namespace w32test;

// The engine's window procedure in small: Alt+F4 and the close command ask first, WM_DESTROY quits.
struct Closer {
  // Counts the close requests that pass through the procedure, whether or not they are allowed.
  // Nothing here sets it back, so a test that closes more than one window must clear it by hand.
  int asked = 0;
  bool allow = true;
  LRESULT operator()(HWND h, UINT m, WPARAM w, LPARAM l) {
    // An allowed Alt+F4 is counted here twice: DefWindowProcA answers the key with WM_SYSCOMMAND
    // and SC_CLOSE, which comes back through this same test. A close that starts as the system
    // command is counted once.
    if ((m == WM_SYSKEYDOWN && w == VK_F4) || (m == WM_SYSCOMMAND && w == SC_CLOSE)) {
      ++asked;
      // Returning 0 without calling DefWindowProcA ends the sequence: no WM_CLOSE follows and the
      // window lives on.
      return allow ? DefWindowProcA(h, m, w, l) : 0;
    }
    // This must stay below the close test, or the Alt+F4 press would be swallowed before it could
    // be counted. Swallowing the other keys keeps DefWindowProcA from acting on them.
    if (m == WM_SYSKEYDOWN || m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP) return 0;
    if (m == WM_DESTROY) {
      // The posted WM_QUIT is what makes Drain() return true, so its result tells whether a window
      // with this procedure was destroyed.
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }
};

struct MessagesTest : WindowTest {
  Closer closer;
  void Engine() {
    // The lambda holds this, so it must not outlive the fixture; TearDown() clears the handler.
    // SetUp() clears it as well, so Engine() has to be called again after a repeated SetUp().
    Handler() = [this](HWND h, UINT m, WPARAM w, LPARAM l) { return closer(h, m, w, l); };
  }
  // Alt goes down before F4 and comes up after it, so F4 arrives as WM_SYSKEYDOWN and not as a
  // plain WM_KEYDOWN.
  void AltF4() {
    plat::InjectVirtualKey(VK_MENU, true);
    plat::InjectVirtualKey(VK_F4, true);
    plat::InjectVirtualKey(VK_F4, false);
    plat::InjectVirtualKey(VK_MENU, false);
  }
};

TEST_F(MessagesTest, AltF4AllowedAsksTwiceClosesDestroysAndQuits) {
  MakeWindow();
  Engine();
  AltF4();
  EXPECT_TRUE(Drain());
  EXPECT_EQ(closer.asked, 2);
  // The first WM_SYSKEYDOWN is Alt, the second F4. The rest is nested inside the dispatch of F4:
  // the command sends WM_CLOSE, which destroys the window, and an active window is deactivated
  // before WM_DESTROY.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_ACTIVATE,
                                           WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(Trace()[4].wParam, (WPARAM)WA_INACTIVE);
  EXPECT_FALSE(IsWindow(hwnd));
  // The key-ups queued for the dead window are dropped, but they still come up in the key state.
  BYTE keys[256];
  GetKeyboardState(keys);
  EXPECT_EQ(keys[VK_MENU] & 0x80, 0);
  EXPECT_EQ(keys[VK_F4] & 0x80, 0);
  Trace().clear();
  EXPECT_FALSE(DestroyWindow(hwnd));  // the shut-down's second destroy
  EXPECT_TRUE(Trace().empty());
}

TEST_F(MessagesTest, RefusedCloseKeepsTheWindow) {
  MakeWindow();
  Engine();
  closer.allow = false;
  AltF4();
  // The window survived the refused key, so it is still there to receive this second request.
  plat::InjectCloseRequest();
  EXPECT_FALSE(Drain());
  EXPECT_EQ(closer.asked, 2);  // once for the key, once for the close box
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(GetFocus(), hwnd);
}

TEST_F(MessagesTest, CloseBoxAndQuitRequestAskOnce) {
  for (bool quitRequest : {false, true}) {
    // The first pass destroys its window, so each pass sets up again. This also empties the trace,
    // which keeps the expected list and index 0 below right for the second pass.
    SetUp();
    MakeWindow();
    Engine();
    if (quitRequest) plat::InjectQuitRequest();
    else plat::InjectCloseRequest();
    EXPECT_TRUE(Drain());
    EXPECT_EQ(closer.asked, 1);
    // No key messages come first, which is why the count is 1 here and 2 for Alt+F4.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_ACTIVATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(Trace()[0].wParam, (WPARAM)SC_CLOSE);
    // SetUp() does not touch closer, so without this the second pass would end with a count of 2.
    closer.asked = 0;
  }
}

TEST_F(MessagesTest, CloseSentStraightIsNotAsked) {
  MakeWindow();
  Engine();
  // WM_CLOSE matches none of the cases in Closer, so it falls through to DefWindowProcA, which
  // destroys the window before SendMessageA returns.
  SendMessageA(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(closer.asked, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  // The window is already gone, but the WM_QUIT posted from its WM_DESTROY belongs to no window
  // and is still waiting.
  EXPECT_TRUE(Drain());
}

TEST_F(MessagesTest, F4WithoutAltAndOtherSystemCommandsDoNotClose) {
  MakeWindow();
  // Engine() is not called here, and the messages go straight to DefWindowProcA, so its own rules
  // alone decide. An lParam of 0 leaves bit 29, the Alt context, clear.
  DefWindowProcA(hwnd, WM_SYSKEYDOWN, VK_F4, 0);        // no Alt context bit
  DefWindowProcA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
  EXPECT_TRUE(IsWindow(hwnd));
  // SC_CLOSE is 0xF060, so this sends 0xF063; masked with 0xFFF0 it is SC_CLOSE again.
  DefWindowProcA(hwnd, WM_SYSCOMMAND, SC_CLOSE | 0x3, 0);  // the low four bits are ignored
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessagesTest, QuitComesAfterQueuedMessagesAndBeforePaintAndStaysUntilTaken) {
  MakeWindow();
  // The three are raised in the reverse of the order they must come out: paint, quit, posted
  // message go in, and WM_NULL, WM_QUIT, WM_PAINT come out.
  plat::InjectExposure();
  PostQuitMessage(3);
  PostMessageA(hwnd, WM_NULL, 7, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_NULL);
  EXPECT_EQ(msg.wParam, 7u);
  // PM_NOREMOVE only looks, so the next call must find the same WM_QUIT again.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_QUIT);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  // WM_QUIT carries no window, so there is no procedure to call and the result is 0.
  EXPECT_EQ(DispatchMessageA(&msg), 0);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_PAINT);
  // Not validated: it comes again.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_PAINT);
  DispatchMessageA(&msg);  // DefWindowProcA validates
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, FiltersAndDeadWindows) {
  MakeWindow();
  PostMessageA(hwnd, WM_NULL, 1, 0);
  PostMessageA(hwnd, WM_SIZE, 2, 0);
  MSG msg;
  // The filter reaches past the WM_NULL posted earlier and leaves it in the queue, where
  // DestroyWindow has to remove it later.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_SIZE, WM_SIZE, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_FALSE(PeekMessageA(&msg, reinterpret_cast<HWND>(0x1234), 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), WM_NULL, 0, 0));
  // With no window to belong to, this message must outlive the DestroyWindow call.
  PostMessageA(nullptr, WM_NULL, 9, 0);  // a thread message
  DestroyWindow(hwnd);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // the window's WM_NULL went with it
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, 9u);
  EXPECT_EQ(DispatchMessageA(&msg), 0);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, ActivationFollowsFocusMinimiseAndRestore) {
  MakeWindow();
  auto activations = [] {
    std::vector<WPARAM> r;
    for (const Msg& m : Trace())
      if (m.message == WM_ACTIVATE) r.push_back(m.wParam);
    return r;
  };
  // Traced: focus lost gives inactive, the repeat nothing, focus gained gives active, minimise
  // gives inactive with 1 in the high word. The loss after that finds the window already inactive,
  // and the restore and the last gain give one activation between them.
  plat::InjectFocus(false);
  plat::InjectFocus(false);  // no change, no message
  plat::InjectFocus(true);
  plat::InjectMinimise();
  plat::InjectFocus(false);
  plat::InjectRestore();
  plat::InjectFocus(true);
  Drain();
  EXPECT_EQ(activations(), (std::vector<WPARAM>{MAKEWPARAM(WA_INACTIVE, 0), MAKEWPARAM(WA_ACTIVE, 0),
                                                MAKEWPARAM(WA_INACTIVE, 1), MAKEWPARAM(WA_ACTIVE, 0)}));
  EXPECT_EQ(Messages().back(), (UINT)WM_PAINT);  // restoring repaints
  Trace().clear();
  ShowWindow(hwnd, SW_MINIMIZE);  // sent, not queued
  // There is no Drain() before this check, so a queued message would not have reached the trace
  // yet.
  EXPECT_EQ(activations(), (std::vector<WPARAM>{MAKEWPARAM(WA_INACTIVE, 1)}));
  DefWindowProcA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(activations().back(), MAKEWPARAM(WA_ACTIVE, 0));
}

TEST_F(MessagesTest, ActivatingAnotherWindowDeactivatesTheFirst) {
  MakeWindow();
  HWND other = CreateWindowExA(0, "VQ_WINDOW_CLASS", "", kWindowed, 0, 0, 100, 100, nullptr, nullptr, instance, nullptr);
  Drain();
  Trace().clear();
  plat::InjectFocus(true, other);
  plat::InjectFocus(true, hwnd);
  Drain();
  std::vector<WPARAM> act;
  for (const Msg& m : Trace())
    if (m.message == WM_ACTIVATE) act.push_back(m.wParam);
  // Msg keeps no window handle, so the two focus changes are told apart by order alone: each gives
  // one WA_INACTIVE followed by one WA_ACTIVE.
  EXPECT_EQ(act, (std::vector<WPARAM>{WA_INACTIVE, WA_ACTIVE, WA_INACTIVE, WA_ACTIVE}));
  EXPECT_EQ(GetFocus(), hwnd);
}

}  // namespace
