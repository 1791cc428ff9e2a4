// The default window procedure: the close sequences (Alt+F4, the close box, the close command) with a
// window procedure that asks first, and the system commands that do not close.
#include "window_fixture.h"

namespace {

using namespace w32test;

// The engine's window procedure in small: Alt+F4 and the close command ask first, WM_DESTROY quits.
struct Closer {
  int asked = 0;
  bool allow = true;
  LRESULT operator()(HWND h, UINT m, WPARAM w, LPARAM l) {
    if ((m == WM_SYSKEYDOWN && w == VK_F4) || (m == WM_SYSCOMMAND && w == SC_CLOSE)) {
      ++asked;
      return allow ? DefWindowProcA(h, m, w, l) : 0;
    }
    if (m == WM_SYSKEYDOWN || m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP) return 0;
    if (m == WM_DESTROY) {
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }
};

struct DefWindowProcTest : WindowTest {
  Closer closer;
  void Engine() {
    Handler() = [this](HWND h, UINT m, WPARAM w, LPARAM l) { return closer(h, m, w, l); };
  }
  void AltF4() {
    plat::InjectVirtualKey(VK_MENU, true);
    plat::InjectVirtualKey(VK_F4, true);
    plat::InjectVirtualKey(VK_F4, false);
    plat::InjectVirtualKey(VK_MENU, false);
  }
};

TEST_F(DefWindowProcTest, AltF4AllowedAsksTwiceClosesDestroysAndQuits) {
  MakeWindow();
  Engine();
  AltF4();
  EXPECT_TRUE(Drain());
  EXPECT_EQ(closer.asked, 2);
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

TEST_F(DefWindowProcTest, RefusedCloseKeepsTheWindow) {
  MakeWindow();
  Engine();
  closer.allow = false;
  AltF4();
  plat::InjectCloseRequest();
  EXPECT_FALSE(Drain());
  EXPECT_EQ(closer.asked, 2);  // once for the key, once for the close box
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(GetFocus(), hwnd);
}

TEST_F(DefWindowProcTest, CloseBoxAndQuitRequestAskOnce) {
  for (bool quitRequest : {false, true}) {
    SetUp();
    MakeWindow();
    Engine();
    if (quitRequest) plat::InjectQuitRequest();
    else plat::InjectCloseRequest();
    EXPECT_TRUE(Drain());
    EXPECT_EQ(closer.asked, 1);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_ACTIVATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(Trace()[0].wParam, (WPARAM)SC_CLOSE);
    closer.asked = 0;
  }
}

TEST_F(DefWindowProcTest, CloseSentStraightIsNotAsked) {
  MakeWindow();
  Engine();
  SendMessageA(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(closer.asked, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(Drain());
}

TEST_F(DefWindowProcTest, F4WithoutAltAndOtherSystemCommandsDoNotClose) {
  MakeWindow();
  DefWindowProcA(hwnd, WM_SYSKEYDOWN, VK_F4, 0);        // no Alt context bit
  DefWindowProcA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
  EXPECT_TRUE(IsWindow(hwnd));
  DefWindowProcA(hwnd, WM_SYSCOMMAND, SC_CLOSE | 0x3, 0);  // the low four bits are ignored
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
