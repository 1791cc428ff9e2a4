// The mouse: moves and buttons with their cursor messages, double clicks with and without CS_DBLCLKS,
// signed positions while captured, the wheel in 120 units at the screen position, the cursor
// position and warps, PtInRect and WindowFromPoint.
#include "window_fixture.h"

namespace {

using namespace w32test;

struct MouseTest : WindowTest {
  void SetUp() override {
    WindowTest::SetUp();
    // Each test starts with the window shown and active and with an empty trace, so index 0 is the
    // first message the test itself causes.
    MakeWindow();  // client origin (100, 50) on the screen
  }
  std::vector<Msg> Mouse() {
    std::vector<Msg> r;
    for (const Msg& m : Trace())
      if (m.message >= WM_MOUSEMOVE && m.message <= WM_MOUSEWHEEL) r.push_back(m);
    return r;
  }
};

TEST_F(MouseTest, MovesAndButtonsCarryClientPositionsAfterACursorMessage) {
  plat::InjectMouseMove(10, 20);
  plat::InjectMouseButton(1, true, 1, 11, 21);
  plat::InjectMouseButton(1, false, 1, 11, 21);
  // Buttons are numbered as in SDL: 1 is left, 2 is middle and 3 is right, so this press must give
  // WM_RBUTTONDOWN and the next one WM_MBUTTONDOWN.
  plat::InjectMouseButton(3, true, 1, 12, 22);
  plat::InjectMouseButton(2, true, 1, 13, 23);
  Drain();
  EXPECT_EQ(Messages(true), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_LBUTTONDOWN,
                                               WM_SETCURSOR, WM_LBUTTONUP, WM_SETCURSOR, WM_RBUTTONDOWN,
                                               WM_SETCURSOR, WM_MBUTTONDOWN}));
  // The low word is the hit-test result and the high word the mouse message that the cursor
  // message announces.
  EXPECT_EQ(Trace()[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(Trace()[0].wParam, (WPARAM)hwnd);
  EXPECT_EQ(Trace()[1].lParam, MAKELPARAM(10, 20));
  // Each event leaves two records, the cursor message and then the mouse message, so event n,
  // counted from 0, has its position at index 2n + 1. The left press is event 1, at index 3.
  EXPECT_EQ(Trace()[3].lParam, MAKELPARAM(11, 21));
  // The button flags of a press already include the button being pressed.
  EXPECT_EQ(Trace()[3].wParam & MK_LBUTTON, (WPARAM)MK_LBUTTON);
  BYTE keys[256];
  GetKeyboardState(keys);
  // The left button was released and the other two were not, so only those two still have the high
  // bit set.
  EXPECT_EQ(keys[VK_LBUTTON] & 0x80, 0);
  EXPECT_EQ(keys[VK_RBUTTON] & 0x80, 0x80);
  EXPECT_EQ(keys[VK_MBUTTON] & 0x80, 0x80);
}

TEST_F(MouseTest, DoubleClicksNeedTheClassStyle) {
  // SDL counts clicks: down(1), up, down(2), up gives down, up, double click, up.
  auto clicks = [](HWND h) {
    plat::InjectMouseButton(1, true, 1, 5, 5, h);
    plat::InjectMouseButton(1, false, 1, 5, 5, h);
    // The third argument is the click count; 2 asks for a double click, which the window's class
    // must allow.
    plat::InjectMouseButton(1, true, 2, 5, 5, h);
    plat::InjectMouseButton(1, false, 2, 5, 5, h);
    plat::InjectMouseButton(1, true, 3, 5, 5, h);  // a third click is a plain press again
  };
  clicks(hwnd);
  Drain();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                           WM_LBUTTONDOWN}));
  // The style stays 0, so this class lacks CS_DBLCLKS and the same five events must give a plain
  // press in place of the double click.
  WNDCLASSA wc = {};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "plain";
  RegisterClassA(&wc);
  HWND plain = CreateWindowExA(0, "plain", "", kWindowed, 0, 0, 100, 100, nullptr, nullptr, instance, nullptr);
  Drain();
  Trace().clear();
  clicks(plain);
  Drain();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                           WM_LBUTTONDOWN}));
}

TEST_F(MouseTest, CapturedPositionsOutsideTheClientAreSigned) {
  SetCapture(hwnd);
  EXPECT_EQ(GetCapture(), hwnd);
  plat::InjectMouseMove(-5, -7);
  plat::InjectMouseMove(700, 500);
  plat::InjectMouseMove(-1, 3);
  Drain();
  EXPECT_EQ(Messages(true), (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE}));  // no cursor messages
  // The y of -7 is 0xFFF9 in the high word and the x of -5 is 0xFFFB in the low word. Read without
  // a sign, that x would be 65531, which is why the checks use GET_X_LPARAM and GET_Y_LPARAM.
  EXPECT_EQ((DWORD)Trace()[0].lParam, 0xFFF9FFFBu);
  EXPECT_EQ(GET_X_LPARAM(Trace()[0].lParam), -5);
  EXPECT_EQ(GET_Y_LPARAM(Trace()[0].lParam), -7);
  EXPECT_EQ(GET_X_LPARAM(Trace()[1].lParam), 700);
  EXPECT_EQ(GET_X_LPARAM(Trace()[2].lParam), -1);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MouseTest, WheelInUnitsOf120AtTheScreenPosition) {
  // The wheel calls below take no position; they use the last one of the pointer. Client (30, 40)
  // with the origin at (100, 50) gives (130, 90) on the screen.
  plat::InjectMouseMove(30, 40);
  plat::InjectMouseWheel(1);
  plat::InjectMouseWheel(-2);
  plat::InjectMouseWheel(0.5f);
  plat::InjectMouseWheel(1, true);  // flipped direction
  Drain();
  std::vector<Msg> m = Mouse();
  // One move and four wheel turns. The move is m[0], so wheel turn i is read from m[i + 1].
  ASSERT_EQ(m.size(), 5u);
  int deltas[4];
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m[i + 1].message, (UINT)WM_MOUSEWHEEL);
    deltas[i] = GET_WHEEL_DELTA_WPARAM(m[i + 1].wParam);
    POINT p = {GET_X_LPARAM(m[i + 1].lParam), GET_Y_LPARAM(m[i + 1].lParam)};
    EXPECT_EQ(p.x, 130);  // screen coordinates
    EXPECT_EQ(p.y, 90);
    ScreenToClient(hwnd, &p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
  }
  EXPECT_EQ(deltas[0], 120);
  EXPECT_EQ(deltas[1], -240);
  EXPECT_EQ(deltas[2], 60);
  // A flipped turn of 1 has its sign reversed, giving -120.
  EXPECT_EQ(deltas[3], -120);
}

TEST_F(MouseTest, CursorPositionWarpsAndTheWindowUnderTheCursor) {
  plat::InjectMouseMove(7, 8);
  Drain();
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 107);
  EXPECT_EQ(p.y, 58);
  EXPECT_EQ(WindowFromPoint(p), hwnd);
  EXPECT_EQ(WindowFromPoint(POINT{99, 58}), nullptr);  // just left of the client area
  // The client covers x 100 to 739 and y 50 to 529, so (739, 529) is its last pixel and x 740 is
  // already outside.
  EXPECT_EQ(WindowFromPoint(POINT{100 + 639, 50 + 479}), hwnd);
  EXPECT_EQ(WindowFromPoint(POINT{100 + 640, 50}), nullptr);
  EXPECT_TRUE(SetCursorPos(400, 300));
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 400);
  // Only SetCursorPos counts as a warp; the injected move before it left no entry.
  ASSERT_EQ(plat::CursorWarps().size(), 1u);
  EXPECT_EQ(plat::CursorWarps()[0].x, 400);
  EXPECT_EQ(plat::CursorWarps()[0].y, 300);
  plat::SetCursorScreenPos(5, 6);
  plat::InjectMouseMove(1, 1);  // the override holds against events
  Drain();
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 6);
  EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST_F(MouseTest, PtInRectExcludesRightAndBottom) {
  RECT r = {10, 20, 30, 40};
  struct Case {
    LONG x, y;
    BOOL in;
  } cases[] = {{10, 20, TRUE}, {29, 39, TRUE}, {30, 25, FALSE}, {15, 40, FALSE}, {9, 25, FALSE}, {15, 19, FALSE}};
  for (const Case& c : cases) EXPECT_EQ(PtInRect(&r, POINT{c.x, c.y}), c.in) << c.x << "," << c.y;
  EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

TEST_F(MouseTest, CursorVisibilityFocusAndCaptureOfADeadWindow) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(nullptr);
  EXPECT_TRUE(plat::CursorHidden());
  // SetCursor returns the cursor it replaces, which is the null set just above.
  EXPECT_EQ(SetCursor(arrow), nullptr);
  EXPECT_FALSE(plat::CursorHidden());
  // The return value is the previous focus, and MakeWindow() had already given it to this window.
  // The count of 1 below shows that this activation was not counted as a SetFocus call.
  EXPECT_EQ(SetFocus(hwnd), hwnd);
  EXPECT_EQ(plat::SetFocusCount(), 1);
  SetCapture(hwnd);
  // Capture and focus must both be let go with the window, or later input would be aimed at a dead
  // handle.
  DestroyWindow(hwnd);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetCapture(hwnd), nullptr);  // a dead window cannot capture
  EXPECT_EQ(GetCapture(), nullptr);
  POINT p = {1, 2};
  EXPECT_FALSE(ScreenToClient(hwnd, &p));
  EXPECT_EQ(MapWindowPoints(hwnd, nullptr, &p, 1), 0);
}

}  // namespace
