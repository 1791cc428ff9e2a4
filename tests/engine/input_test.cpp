// Input events through the real message path: repeats, characters and modifiers, lock bits, the
// stored cursor, clamping while captured, the cursor warp on release, and out-of-table codes.
#include "shell_fixture.h"

using namespace shelltest;

namespace {

// Drives keyboard and mouse input into a windowed device and checks two results: the events the
// listener records, and the input state the device keeps between them. Most input is injected as
// window messages and reaches the device when Pump dispatches it; some tests call OnInputEvent
// directly, and the event is recorded at once. SetUp pumps and clears the list after making the
// window, so the indices used in the tests count only their own events.
class InputTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    d = MakeWindowedDevice(&l);
    Pump();
    l.events.clear();
  }

  // The device calls this listener through a pointer. The base TearDown deletes the device before
  // the fixture's members are destroyed, so the listener outlives it.
  RecordingListener l;
  vq::cDevice* d = nullptr;
};

}  // namespace

TEST_F(InputTest, HeldKeyRepeatsWithoutNewFlags) {
  plat::InjectVirtualKey('Q', true);
  plat::InjectVirtualKey('Q', true, true);
  plat::InjectVirtualKey('Q', true, true);
  Pump();
  ASSERT_EQ(l.events.size(), 3u);
  EXPECT_EQ(l.events[0].modifiers & vq::MOD_REPEAT, 0u);
  EXPECT_EQ(l.events[1].modifiers & vq::MOD_REPEAT, static_cast<unsigned>(vq::MOD_REPEAT));
  EXPECT_EQ(l.events[2].modifiers & vq::MOD_REPEAT, static_cast<unsigned>(vq::MOD_REPEAT));
  EXPECT_EQ(d->GetInput()->keyFlags['Q'], vq::KEY_WENT_DOWN);
  // Stands for the start of a new frame. The flags mark changes, not held keys, so a key that
  // stays down reads 0 from here on.
  d->ClearKeyFlags();
  plat::InjectVirtualKey('Q', true, true);  // a repeat in a later frame sets nothing either
  Pump();
  EXPECT_EQ(d->GetInput()->keyFlags['Q'], 0);
  EXPECT_EQ(l.events.back().lastDownCode, 'Q');
  EXPECT_EQ(l.events.back().lastDownCharacter, static_cast<vq::u32>('q'));
}

TEST_F(InputTest, ShiftAAndCapsLock) {
  plat::InjectVirtualKey(VK_SHIFT, true);
  plat::InjectVirtualKey('A', true);
  plat::InjectVirtualKey('A', false);
  plat::InjectVirtualKey(VK_SHIFT, false);
  Pump();
  ASSERT_EQ(l.events.size(), 4u);
  EXPECT_TRUE(l.events[0].modifiers & vq::MOD_SHIFT);  // Shift's own key-down already sees it held
  const vq::sInputEvent& a = l.events[1];
  EXPECT_EQ(a.type, vq::EVENT_KEY_DOWN);
  EXPECT_EQ(a.code, 0x41);
  EXPECT_EQ(a.character, static_cast<vq::u32>('A'));
  // Compares the whole word, so a stray repeat or lock bit would fail too.
  EXPECT_EQ(a.modifiers, static_cast<vq::u32>(vq::MOD_SHIFT));
  EXPECT_EQ(a.lastDownCode, 0x41);
  EXPECT_EQ(l.events[2].type, vq::EVENT_KEY_UP);
  EXPECT_EQ(l.events[2].character, static_cast<vq::u32>('A'));  // key-ups are translated too
  EXPECT_FALSE(l.events[3].modifiers & vq::MOD_SHIFT);

  // This ends the life of the reference a above, which points into the vector.
  l.events.clear();
  // The first argument is Caps Lock; the other two are Num Lock and Scroll Lock.
  plat::SetLockState(true, false, false);
  plat::InjectVirtualKey('B', true);
  plat::InjectMouseMove(5, 6);
  plat::InjectMouseButton(1, true, 1, 5, 6);
  plat::InjectMouseButton(1, false, 1, 5, 6);
  Pump();
  ASSERT_GE(l.events.size(), 4u);
  for (const vq::sInputEvent& e : l.events) EXPECT_TRUE(e.modifiers & vq::MOD_CAPS_LOCK) << e.type;
  EXPECT_EQ(l.events[0].character, static_cast<vq::u32>('B'));
  l.events.clear();
  plat::SetLockState(false, true, true);
  // B went down as 'B' under Caps Lock. Its release gives 'b', because the character follows the
  // lock state at the release and is not remembered from the press.
  plat::InjectVirtualKey('B', false);
  Pump();
  ASSERT_EQ(l.events.size(), 1u);
  EXPECT_EQ(l.events[0].modifiers, static_cast<vq::u32>(vq::MOD_NUM_LOCK | vq::MOD_SCROLL_LOCK));
  EXPECT_EQ(l.events[0].character, static_cast<vq::u32>('b'));
}

TEST_F(InputTest, KeyEventsCarryTheStoredCursor) {
  plat::InjectMouseMove(100, 200);
  plat::InjectVirtualKey(VK_LEFT, true);
  Pump();
  ASSERT_EQ(l.events.size(), 2u);
  EXPECT_EQ(l.events[0].type, vq::EVENT_MOUSE_MOVE);
  EXPECT_EQ(d->GetInput()->cursorX, 100.0f);
  EXPECT_EQ(d->GetInput()->cursorY, 200.0f);
  const vq::sInputEvent& key = l.events[1];
  EXPECT_EQ(key.code, VK_LEFT);
  EXPECT_EQ(key.character, 0u);  // arrows give no character
  EXPECT_EQ(key.x, 100.0f);
  EXPECT_EQ(key.y, 200.0f);
  EXPECT_EQ(key.wheel, 0);
}

TEST_F(InputTest, DragOutsideIsClampedAndTheReleaseWarpsBack) {
  plat::InjectMouseMove(50, 60);
  plat::InjectMouseButton(1, true, 1, 50, 60);
  Pump();
  EXPECT_TRUE(d->GetInput()->captured);
  EXPECT_EQ(d->GetInput()->keyFlags[VK_LBUTTON], vq::KEY_WENT_DOWN);
  // Each row holds the injected point and the expected one. The client area is 640 by 480, so x is
  // held to 0..639 and y to 0..479: (-5, 700) becomes (0, 479).
  const struct {
    int x, y;
    float cx, cy;
  } moves[] = {{-5, 700, 0, 479}, {900, -30, 639, 0}, {639, 479, 639, 479}, {-40, 10, 0, 10}};
  for (const auto& m : moves) {
    l.events.clear();
    plat::InjectMouseMove(m.x, m.y);
    Pump();
    ASSERT_EQ(l.events.size(), 1u);
    EXPECT_EQ(l.events[0].x, m.cx) << m.x;
    EXPECT_EQ(l.events[0].y, m.cy) << m.y;
    EXPECT_EQ(d->GetInput()->cursorX, m.cx);
    EXPECT_EQ(d->GetInput()->cursorY, m.cy);
  }
  // The last move was to (-40, 10), outside the window, so only the capture can make this true.
  d->UpdateMouseInWindow();
  EXPECT_TRUE(d->GetInput()->mouseInWindow);  // captured
  plat::InjectMouseButton(1, false, 1, -40, 10);
  Pump();
  EXPECT_FALSE(d->GetInput()->captured);
  // No ClearKeyFlags ran since the press, so both bits are set.
  EXPECT_EQ(d->GetInput()->keyFlags[VK_LBUTTON], vq::KEY_WENT_DOWN | vq::KEY_WENT_UP);
  // The release at (-40, 10) is clamped to (0, 10), and the warp is recorded in screen
  // coordinates.
  POINT expected = {0, 10};
  ClientToScreen(d->window, &expected);
  ASSERT_FALSE(plat::CursorWarps().empty());
  EXPECT_EQ(plat::CursorWarps().back().x, expected.x);
  EXPECT_EQ(plat::CursorWarps().back().y, expected.y);
}

TEST_F(InputTest, AMouseEventAtMinusOneTakesTheStoredCursor) {
  d->OnInputEvent(vq::EVENT_MOUSE_MOVE, 0, 0, 0, 30, 40);
  // The low word 0xFFFF reads back as x = -1, which means "no position": the y of 300 is dropped
  // along with it.
  plat::InjectMessage(d->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-1, 300));
  Pump();
  ASSERT_EQ(l.events.size(), 2u);
  EXPECT_EQ(l.events[1].x, 30.0f);
  EXPECT_EQ(l.events[1].y, 40.0f);
  // Only x is compared: a y of -1 is clamped as usual.
  d->OnInputEvent(vq::EVENT_MOUSE_MOVE, 0, 0, 0, 7, -1);
  EXPECT_EQ(l.events.back().x, 7.0f);
  EXPECT_EQ(l.events.back().y, 0.0f);
}

TEST_F(InputTest, CodesOutsideTheFlagTableAreDeliveredButNotMarked) {
  // Saved before the out-of-range codes are sent, so that a write past the table would show as a
  // changed handle.
  const HWND window = d->window;
  d->OnInputEvent(vq::EVENT_KEY_DOWN, 0x1FF, 0, 0, -1, -1);
  d->OnInputEvent(vq::EVENT_KEY_UP, -7, 0, 0, -1, -1);
  d->OnInputEvent(vq::EVENT_BUTTON_DOWN, 256, 0, 0, 1, 1);
  d->OnInputEvent(vq::EVENT_BUTTON_UP, 256, 0, 0, 1, 1);
  ASSERT_EQ(l.events.size(), 4u);
  EXPECT_EQ(l.events[0].code, 0x1FF);
  EXPECT_EQ(l.events[1].code, -7);
  EXPECT_EQ(l.events[2].code, 256);
  for (vq::u8 flag : d->GetInput()->keyFlags) ASSERT_EQ(flag, 0);
  EXPECT_EQ(d->window, window);  // the field after the flag table is untouched
}

TEST_F(InputTest, WheelDoesNotMoveTheStoredCursorAndMovesDoNotMarkKeys) {
  d->OnInputEvent(vq::EVENT_MOUSE_MOVE, 0, 0, 0, 20, 30);
  // Wheel events come with screen coordinates, unlike moves, so the client point (400, 100) is
  // converted here and must come back unchanged in the event.
  POINT screen = {400, 100};
  ClientToScreen(d->window, &screen);
  // The second argument is the wheel step for this type; it arrives in wheel, and code stays 0.
  d->OnInputEvent(vq::EVENT_WHEEL, -2, 0, 0, screen.x, screen.y);
  const vq::sInputEvent& wheel = l.events.back();
  EXPECT_EQ(wheel.type, vq::EVENT_WHEEL);
  EXPECT_EQ(wheel.code, 0);
  EXPECT_EQ(wheel.wheel, -2);
  EXPECT_EQ(wheel.x, 400.0f);
  EXPECT_EQ(wheel.y, 100.0f);
  EXPECT_EQ(d->GetInput()->cursorX, 20.0f);
  EXPECT_EQ(d->GetInput()->cursorY, 30.0f);
  EXPECT_EQ(wheel.lastDownCode, 0);  // only downs set it
  for (vq::u8 flag : d->GetInput()->keyFlags) ASSERT_EQ(flag, 0);
}
