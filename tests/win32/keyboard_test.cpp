// The keyboard: SDL keys to virtual keys and scan codes, the system-key rule, the lParam bits, the key
// state as of the message being dispatched, and ToAscii for a US layout.
#include <SDL.h>

#include "window_fixture.h"

namespace {

using namespace w32test;

// Every test starts with a window already made, since key messages need one to go to.
struct KeyboardTest : WindowTest {
  void SetUp() override {
    WindowTest::SetUp();
    MakeWindow();
  }
  // The key messages of one SDL key press.
  Msg Press(int scancode, bool down = true, bool repeat = false) {
    // Clearing first leaves only this key's message in the trace. Key state is not cleared: a key
    // pressed here stays down for later calls until it is released with down = false.
    Trace().clear();
    plat::InjectKey(scancode, 0, down, repeat);
    Drain();
    EXPECT_EQ(Trace().size(), 1u);
    // With an empty trace the zero message makes the caller's comparisons fail instead of indexing
    // past the end.
    return Trace().empty() ? Msg{0, 0, 0} : Trace()[0];
  }
};

// Bits 16 to 23 hold the scan code: 0x001E0001 gives 0x1E.
int Scan(LPARAM l) { return (int)((l >> 16) & 0xFF); }
bool Bit(LPARAM l, int b) { return (l >> b) & 1; }

// The virtual key alone does not tell some keys apart. Both Enter keys give VK_RETURN and 0x1C and
// differ only in the extended bit, as do the two Ctrl keys, while the two Shift keys differ in
// scan code.
TEST_F(KeyboardTest, KeysMapToUsVirtualKeysAndSetOneScanCodes) {
  struct Case {
    SDL_Scancode sdl;
    WPARAM vk;
    int scan;
    bool extended;
  } cases[] = {
      {SDL_SCANCODE_A, 'A', 0x1E, false},          {SDL_SCANCODE_Z, 'Z', 0x2C, false},
      {SDL_SCANCODE_M, 'M', 0x32, false},          {SDL_SCANCODE_1, '1', 0x02, false},
      {SDL_SCANCODE_0, '0', 0x0B, false},          {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
      {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false}, {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
      {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false}, {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
      {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},     {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
      {SDL_SCANCODE_UP, VK_UP, 0x48, true},        {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
      {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},    {SDL_SCANCODE_F1, VK_F1, 0x3B, false},
      {SDL_SCANCODE_F4, VK_F4, 0x3E, false},       {SDL_SCANCODE_F12, VK_F12, 0x58, false},
      {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47, false}, {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
      {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false}, {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
      {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false}, {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
      {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
      {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false}, {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
      {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false}, {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
      {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false}, {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
  };
  // The second argument is Num Lock. It must be on for the pad rows to give digits instead of
  // navigation keys.
  plat::SetLockState(false, true, false);
  for (const Case& c : cases) {
    Msg down = Press(c.sdl);
    EXPECT_EQ(down.message, (UINT)WM_KEYDOWN) << c.sdl;
    EXPECT_EQ(down.wParam, c.vk) << c.sdl;
    EXPECT_EQ(Scan(down.lParam), c.scan) << c.sdl;
    EXPECT_EQ(Bit(down.lParam, 24), c.extended) << c.sdl;
    // The release keeps the Shift and Ctrl rows from staying held during the rows after them.
    // Press also checks that the release gives exactly one message.
    Press(c.sdl, false);
  }
  Trace().clear();
  plat::InjectKey(SDL_SCANCODE_UNKNOWN, SDLK_q, true);  // by key code alone
  plat::InjectKey(SDL_SCANCODE_NONUSBACKSLASH, 0, true);  // not on a US keyboard: nothing
  Drain();
  // One message from two injected keys: the first is known by its key code, the second is dropped.
  ASSERT_EQ(Trace().size(), 1u);
  EXPECT_EQ(Trace()[0].wParam, (WPARAM)'Q');
}

TEST_F(KeyboardTest, NumericPadWithoutNumLockNavigates) {
  struct Case {
    SDL_Scancode sdl;
    WPARAM on, off;
  } cases[] = {{SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_HOME}, {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_UP},
               {SDL_SCANCODE_KP_3, VK_NUMPAD3, VK_NEXT}, {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT},
               {SDL_SCANCODE_KP_5, VK_NUMPAD5, VK_CLEAR}, {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE}};
  for (const Case& c : cases) {
    // Set again on each pass, because the second half of the pass leaves Num Lock off. Each press
    // is released under the same lock state it was made in.
    plat::SetLockState(false, true, false);
    EXPECT_EQ(Press(c.sdl).wParam, c.on);
    Press(c.sdl, false);
    plat::SetLockState(false, false, false);
    EXPECT_EQ(Press(c.sdl).wParam, c.off);
    Press(c.sdl, false);
  }
  // A Num Lock press queued just before a pad key already turns that key into a digit.
  Trace().clear();
  // The loop ended with Num Lock off, so only the press still waiting in the queue can turn the
  // pad key into a digit.
  plat::InjectKey(SDL_SCANCODE_NUMLOCKCLEAR, 0, true);
  plat::InjectKey(SDL_SCANCODE_NUMLOCKCLEAR, 0, false);
  plat::InjectKey(SDL_SCANCODE_KP_7, 0, true);
  Drain();
  // Num Lock down, Num Lock up, then the pad key at index 2.
  ASSERT_EQ(Trace().size(), 3u);
  EXPECT_EQ(Trace()[2].wParam, (WPARAM)VK_NUMPAD7);
}

TEST_F(KeyboardTest, SystemKeysWhileAltIsHeldAndForF10) {
  // The order of the steps matters, as held modifiers carry over from one row to the next. Alt
  // makes Return a system key; left Ctrl with right Alt makes A a plain key again; once Ctrl is
  // up, the Alt still held makes X a system key. The last row shows that nothing stays held.
  struct Step {
    SDL_Scancode sdl;
    bool down;
    UINT message;
    // Set while Alt is down, and on Alt's own press and release. F10 is a system key without it.
    bool context;  // bit 29
  } steps[] = {
      {SDL_SCANCODE_RETURN, true, WM_KEYDOWN, false},  {SDL_SCANCODE_RETURN, false, WM_KEYUP, false},
      {SDL_SCANCODE_LALT, true, WM_SYSKEYDOWN, true},  {SDL_SCANCODE_RETURN, true, WM_SYSKEYDOWN, true},
      {SDL_SCANCODE_RETURN, false, WM_SYSKEYUP, true}, {SDL_SCANCODE_LALT, false, WM_SYSKEYUP, true},
      {SDL_SCANCODE_F10, true, WM_SYSKEYDOWN, false},  {SDL_SCANCODE_F10, false, WM_SYSKEYUP, false},
      {SDL_SCANCODE_LCTRL, true, WM_KEYDOWN, false},   {SDL_SCANCODE_RALT, true, WM_KEYDOWN, false},  // AltGr
      {SDL_SCANCODE_A, true, WM_KEYDOWN, false},       {SDL_SCANCODE_A, false, WM_KEYUP, false},
      {SDL_SCANCODE_LCTRL, false, WM_KEYUP, false},    {SDL_SCANCODE_X, true, WM_SYSKEYDOWN, true},  // right Alt still down
      {SDL_SCANCODE_X, false, WM_SYSKEYUP, true},      {SDL_SCANCODE_RALT, false, WM_SYSKEYUP, true},
      {SDL_SCANCODE_A, true, WM_KEYDOWN, false},
  };
  for (const Step& s : steps) {
    Msg m = Press(s.sdl, s.down);
    EXPECT_EQ(m.message, s.message) << "scancode " << s.sdl << (s.down ? " down" : " up");
    EXPECT_EQ(Bit(m.lParam, 29), s.context) << "scancode " << s.sdl;
  }
}

TEST_F(KeyboardTest, LParamBitsForDownsRepeatsAndUps) {
  Msg down = Press(SDL_SCANCODE_A);
  Msg repeat = Press(SDL_SCANCODE_A, true, true);
  Msg up = Press(SDL_SCANCODE_A, false);
  // The low word is the repeat count, 1, and 0x1E is the scan code of A. A repeat adds bit 30, the
  // key was already down, giving 0x401E0001. A release adds bits 30 and 31, giving 0xC01E0001. The
  // casts compare the low 32 bits only.
  EXPECT_EQ((DWORD)down.lParam, 0x001E0001u);
  EXPECT_EQ((DWORD)repeat.lParam, 0x401E0001u);
  EXPECT_EQ((DWORD)up.lParam, 0xC01E0001u);
  // Scan code 0x48 with bit 24 set, because the arrow keys are extended.
  EXPECT_EQ((DWORD)Press(SDL_SCANCODE_UP).lParam, 0x01480001u);
}

TEST_F(KeyboardTest, KeyStateIsAsOfTheMessageBeingDispatched) {
  std::vector<std::pair<UINT, BYTE>> seen;  // (message, state byte of its own key) at dispatch
  std::vector<BYTE> capsToggle, leftShift;
  // Runs while Drain dispatches, so GetKeyboardState is asked in the middle of a message. The
  // lists are captured by reference and must outlive that call.
  Handler() = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    BYTE keys[256];
    GetKeyboardState(keys);
    if (m == WM_KEYDOWN || m == WM_KEYUP) {
      seen.push_back({m, keys[w]});
      // Bit 0 of a state byte is the toggle and bit 7, 0x80, is the down state, hence the two
      // different masks in this test.
      capsToggle.push_back(keys[VK_CAPITAL] & 1);
      leftShift.push_back(keys[VK_LSHIFT]);
    }
    return DefWindowProcA(h, m, w, l);
  };
  // Queued together: each message sees the state of its own moment, not the final one.
  plat::InjectVirtualKey(VK_SHIFT, true);
  plat::InjectVirtualKey(VK_CAPITAL, true);
  plat::InjectVirtualKey(VK_CAPITAL, true, true);  // a repeat does not toggle again
  plat::InjectVirtualKey(VK_CAPITAL, false);
  plat::InjectVirtualKey(VK_SHIFT, false);
  BYTE keys[256];
  GetKeyboardState(keys);
  // Injecting only queues the keys; the state changes as each message is taken.
  EXPECT_EQ(keys[VK_SHIFT], 0);  // nothing taken yet
  Drain();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].second & 0x80, 0x80);  // Shift's own key-down already shows it down
  // The generic VK_SHIFT that was injected shows up as the left Shift key too.
  EXPECT_EQ(leftShift[0] & 0x80, 0x80);
  // Shift comes before Caps Lock, so the first entry is 0. The press turns the toggle on, and the
  // repeat and both releases leave it on.
  EXPECT_EQ(capsToggle, (std::vector<BYTE>{0, 1, 1, 1, 1}));
  EXPECT_EQ(seen[4].second & 0x80, 0);  // and its key-up shows it up
  EXPECT_EQ(leftShift[4] & 0x80, 0);
  GetKeyboardState(keys);
  // Exactly 1: toggled on and no longer down.
  EXPECT_EQ(keys[VK_CAPITAL], 1);
  EXPECT_FALSE(GetKeyboardState(nullptr));
}

TEST_F(KeyboardTest, TheGenericModifierStaysDownWhileEitherSideIs) {
  plat::InjectKey(SDL_SCANCODE_LSHIFT, 0, true);
  plat::InjectKey(SDL_SCANCODE_RSHIFT, 0, true);
  // Releasing the left key must not clear VK_SHIFT while the right one is held.
  plat::InjectKey(SDL_SCANCODE_LSHIFT, 0, false);
  Drain();
  BYTE keys[256];
  GetKeyboardState(keys);
  EXPECT_EQ(keys[VK_SHIFT] & 0x80, 0x80);
  EXPECT_EQ(keys[VK_LSHIFT] & 0x80, 0);
  EXPECT_EQ(keys[VK_RSHIFT] & 0x80, 0x80);
  plat::InjectKey(SDL_SCANCODE_RSHIFT, 0, false);
  Drain();
  GetKeyboardState(keys);
  EXPECT_EQ(keys[VK_SHIFT] & 0x80, 0);
}

TEST_F(KeyboardTest, KeysWithoutAFocusWindowOnlyChangeTheKeyState) {
  plat::InjectVirtualKey('B', true);
  plat::InjectFocus(false);
  plat::InjectVirtualKey('B', false);  // SDL releases held keys after a focus loss
  // The three inputs are still queued here, so their messages arrive after the clear.
  Trace().clear();
  Drain();
  // No WM_KEYUP: the release comes after the focus loss and has no window to go to. It must still
  // clear the state byte, or B would seem held from then on.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_ACTIVATE}));
  BYTE keys[256];
  GetKeyboardState(keys);
  EXPECT_EQ(keys['B'] & 0x80, 0);
}

// Builds a key state with the held keys down and Caps Lock toggled, and returns the character, or
// 0 when ToAscii gives none. 0xABCD marks the output as untouched. No row expects 0xFFFF, so
// writing without a result fails the test.
WORD Ascii(UINT vk, std::initializer_list<int> held, bool caps = false) {
  BYTE state[256] = {};
  for (int k : held) state[k] = 0x80;
  if (caps) state[VK_CAPITAL] = 1;
  WORD out = 0xABCD;
  int n = ToAscii(vk, 0, state, &out, 0);
  return n == 1 ? out : (out == 0xABCD ? 0 : 0xFFFF);  // 0xFFFF: written without a result
}

// Shift and Caps Lock cancel out for letters, and Ctrl keeps the low five bits of the letter: 'C'
// is 0x43, which gives 0x03. An expected 0 means the key gives no character.
TEST_F(KeyboardTest, ToAsciiForAUsLayout) {
  struct Case {
    UINT vk;
    std::initializer_list<int> held;
    bool caps;
    WORD expect;
  } cases[] = {
      {'A', {}, false, 'a'},
      {'A', {VK_SHIFT}, false, 'A'},
      {'A', {}, true, 'A'},
      {'A', {VK_SHIFT}, true, 'a'},
      {'Z', {VK_MENU}, false, 'z'},            // Alt alone changes nothing
      {'C', {VK_CONTROL}, false, 0x03},         // control codes
      {'A', {VK_CONTROL, VK_MENU}, false, 0},   // AltGr: nothing on a US layout
      {'1', {}, true, '1'},                     // Caps Lock leaves digits alone
      {'1', {VK_SHIFT}, false, '!'},
      {'0', {VK_SHIFT}, false, ')'},
      {'6', {VK_SHIFT}, false, '^'},
      {VK_OEM_1, {}, false, ';'},
      {VK_OEM_1, {VK_SHIFT}, false, ':'},
      {VK_OEM_7, {VK_SHIFT}, false, '"'},
      {VK_OEM_5, {}, false, '\\'},
      {VK_OEM_3, {VK_SHIFT}, false, '~'},
      {VK_OEM_PLUS, {VK_SHIFT}, false, '+'},
      {VK_SPACE, {}, false, ' '},
      {VK_RETURN, {}, false, 0x0D},
      {VK_BACK, {}, false, 0x08},
      {VK_TAB, {}, false, 0x09},
      {VK_ESCAPE, {}, false, 0x1B},
      {VK_NUMPAD7, {}, false, '7'},
      {VK_MULTIPLY, {}, false, '*'},
      {VK_DECIMAL, {}, false, '.'},
      {VK_LEFT, {}, false, 0},
      {VK_F1, {}, false, 0},
      {VK_SHIFT, {VK_SHIFT}, false, 0},
      {VK_CAPITAL, {}, true, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Ascii(c.vk, c.held, c.caps), c.expect) << "vk " << c.vk;
  WORD out = 0;
  // Without a key state there is nothing to translate from, so no character is reported.
  EXPECT_EQ(ToAscii('A', 0, nullptr, &out, 0), 0);
}

}  // namespace
