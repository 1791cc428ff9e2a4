// The keyboard: SDL scan codes to virtual keys and PC set-1 scan codes (US layout), the system-key
// rule, the key message's lParam, the key state that GetKeyboardState reports as of the message being
// dispatched, and ToAscii for a US layout with Shift, Caps Lock and Ctrl.
#include <SDL.h>
#include <cstring>

#include "win32/internal.h"
#include "win32/testing.h"

namespace plat {
namespace win32 {
namespace {

// Turns SDL key events into Win32 key messages through one table, and keeps two views of the
// keyboard in g_kb. TranslateKey updates the early view, pressed and numLock, as an event is
// translated. ApplyInputState updates keys later, when the message is taken from the queue, so the
// two can differ in between. GetKeyboardState copies out the later view, MouseKeyFlags reads the
// early one, and SetLockState writes to both. ToAscii touches neither and works from the array it
// is given.
struct KeyEntry {
  SDL_Scancode sdl;
  BYTE vk;
  BYTE scan;  // PC set 1
  // Tells apart keys that share a scan code: 0x1C is Return, and with this flag the pad's Enter.
  // It becomes bit 24 of lParam.
  bool extended;
};

// The numeric pad's virtual keys when Num Lock is off, digit by digit, then the decimal point.
const BYTE kPadNavigation[11] = {VK_INSERT, VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR,
                                 VK_RIGHT,  VK_HOME, VK_UP,  VK_PRIOR, VK_DELETE};

// The order matters where a virtual key appears twice, since ScancodeOfVirtualKey takes the first
// match: VK_RETURN must find the main Return before the pad's Enter, and VK_SHIFT the left Shift
// before the right.
const KeyEntry kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false}, {SDL_SCANCODE_B, 'B', 0x30, false}, {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_D, 'D', 0x20, false}, {SDL_SCANCODE_E, 'E', 0x12, false}, {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false}, {SDL_SCANCODE_H, 'H', 0x23, false}, {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_J, 'J', 0x24, false}, {SDL_SCANCODE_K, 'K', 0x25, false}, {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false}, {SDL_SCANCODE_N, 'N', 0x31, false}, {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false}, {SDL_SCANCODE_Q, 'Q', 0x10, false}, {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false}, {SDL_SCANCODE_T, 'T', 0x14, false}, {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false}, {SDL_SCANCODE_W, 'W', 0x11, false}, {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false}, {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_1, '1', 0x02, false}, {SDL_SCANCODE_2, '2', 0x03, false}, {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false}, {SDL_SCANCODE_5, '5', 0x06, false}, {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false}, {SDL_SCANCODE_8, '8', 0x09, false}, {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false}, {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false}, {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false}, {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false}, {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false}, {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false}, {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false}, {SDL_SCANCODE_F2, VK_F2, 0x3C, false}, {SDL_SCANCODE_F3, VK_F3, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false}, {SDL_SCANCODE_F5, VK_F5, 0x3F, false}, {SDL_SCANCODE_F6, VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false}, {SDL_SCANCODE_F8, VK_F8, 0x42, false}, {SDL_SCANCODE_F9, VK_F9, 0x43, false},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false}, {SDL_SCANCODE_F11, VK_F11, 0x57, false},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true}, {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true}, {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true}, {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true}, {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true}, {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true}, {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false}, {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false}, {SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50, false}, {SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B, false}, {SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D, false}, {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48, false}, {SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false}, {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false}, {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false}, {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true}, {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
};

// Indexed by the digit itself, so ')' for 0 comes first and '!' for 1 follows.
const char kShiftedDigits[] = ")!@#$%^&*(";

// The characters of a punctuation key without and with Shift, for ToAscii.
struct OemPair {
  BYTE vk;
  char plain, shifted;
};
const OemPair kOem[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
                        {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                        {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},    {VK_OEM_5, '\\', '|'},
                        {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'}};

// Both arrays are indexed by virtual key. In keys, bit 0x80 means down and bit 0x01 means a lock
// is on; pressed is filled only at the left and right modifier codes.
struct KeyboardState {
  BYTE keys[256] = {};      // as GetKeyboardState reports it: changed when a message is taken
  bool pressed[256] = {};   // left/right keys down as SDL reported them, at translation
  bool numLock = false;     // Num Lock as the keyboard has it at translation, ahead of the queue
} g_kb;

// Null for a key the table lacks, which TranslateKey reports as false.
const KeyEntry* EntryOf(int scancode) {
  for (const KeyEntry& k : kKeys)
    if (k.sdl == scancode) return &k;
  return nullptr;
}

// The side-specific code of a modifier key message.
BYTE SideOf(BYTE vk, BYTE scan, bool extended) {
  // Neither Shift is an extended key, so the scan code tells them apart. The two Ctrl keys share
  // one scan code, as do the two Alt keys, so there the extended flag decides. 0 means the key has
  // no sides.
  switch (vk) {
    case VK_SHIFT: return scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    default: return 0;
  }
}

// Only the top bit changes, so the lock bit of Caps Lock, Num Lock or Scroll Lock survives a press
// and a release.
void SetDown(BYTE* keys, BYTE vk, bool down) { keys[vk] = (BYTE)(down ? (keys[vk] | 0x80) : (keys[vk] & ~0x80)); }

}  // namespace

// Has to see events in the order they happened, since each one can change the modifiers and Num
// Lock that later ones are judged by. The output is written only when the result is true.
bool TranslateKey(int scancode, int keycode, bool down, bool repeat, unsigned mods, KeyMessage* out) {
  // An event may carry only a key code; SDL then finds the scan code from its current layout.
  if (scancode == SDL_SCANCODE_UNKNOWN && keycode) scancode = SDL_GetScancodeFromKey(keycode);
  const KeyEntry* k = EntryOf(scancode);
  if (!k) return false;
  BYTE vk = k->vk;
  // The pad follows Num Lock as pressed so far, not as the messages taken so far left it: a Num Lock
  // press queued just before a pad key already changes that key.
  if (vk == VK_NUMLOCK && down && !repeat) g_kb.numLock = !g_kb.numLock;
  // With Num Lock off, pad 7 takes index 7 and becomes VK_HOME. The scan code and the extended
  // flag still come from the pad's own entry, so lParam keeps it distinct from the separate Home
  // key.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9 && !g_kb.numLock) vk = kPadNavigation[vk - VK_NUMPAD0];
  if (vk == VK_DECIMAL && !g_kb.numLock) vk = VK_DELETE;
  BYTE side = SideOf(k->vk, k->scan, k->extended);
  // A press is recorded before the test below, so Alt's own key-down already counts as Alt held
  // and goes out as WM_SYSKEYDOWN.
  if (down && side) g_kb.pressed[side] = true;
  // The event's own modifier bits are included for a modifier whose press was never translated
  // here.
  bool alt = g_kb.pressed[VK_LMENU] || g_kb.pressed[VK_RMENU] || (mods & KMOD_ALT);
  bool ctrl = g_kb.pressed[VK_LCONTROL] || g_kb.pressed[VK_RCONTROL] || (mods & KMOD_CTRL);
  if (!down && side) g_kb.pressed[side] = false;  // a released Alt still counts for its own key-up
  // Alt held without Ctrl (Ctrl+Alt is AltGr), and F10 alone, are system keys.
  bool sys = !ctrl && (alt || vk == VK_F10);
  out->message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  out->vk = vk;
  // Bit 0 is a repeat count of 1, bits 16 to 23 the scan code, bit 29 Alt, bit 30 "was already
  // down" and bit 31 the release. Pressing A gives 0x001E0001, releasing it 0xC01E0001, and
  // pressing it with Alt held 0x201E0001.
  DWORD lp = 1u | ((DWORD)k->scan << 16) | (k->extended ? 1u << 24 : 0) | (alt && !ctrl ? 1u << 29 : 0) |
             ((!down || repeat) ? 1u << 30 : 0) | (!down ? 1u << 31 : 0);
  out->lParam = (LPARAM)lp;
  return true;
}

// The left and right codes need their own cases because the table lists modifiers only under
// VK_SHIFT, VK_CONTROL and VK_MENU. Those general codes resolve to the left key.
int ScancodeOfVirtualKey(BYTE vk) {
  switch (vk) {
    case VK_LSHIFT: return SDL_SCANCODE_LSHIFT;
    case VK_RSHIFT: return SDL_SCANCODE_RSHIFT;
    case VK_LCONTROL: return SDL_SCANCODE_LCTRL;
    case VK_RCONTROL: return SDL_SCANCODE_RCTRL;
    case VK_LMENU: return SDL_SCANCODE_LALT;
    case VK_RMENU: return SDL_SCANCODE_RALT;
    default: break;
  }
  for (const KeyEntry& k : kKeys)
    if (k.vk == vk) return k.sdl;
  return SDL_SCANCODE_UNKNOWN;
}

void ApplyInputState(UINT message, WPARAM wParam, LPARAM lParam) {
  BYTE* keys = g_kb.keys;
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      // The state array has 256 entries, so a larger code would index past its end.
      if (wParam > 0xFF) return;
      BYTE vk = (BYTE)wParam;
      bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
      // TranslateKey sets bit 30 on repeats, so holding Caps Lock down toggles it once rather than
      // at each repeat.
      bool wasDown = (lParam >> 30) & 1;
      if ((vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL) && down && !wasDown) keys[vk] ^= 0x01;
      BYTE side = SideOf(vk, (BYTE)(lParam >> 16), (lParam >> 24) & 1);
      if (side) {
        SetDown(keys, side, down);
        BYTE other = (BYTE)(side ^ 1);  // VK_LSHIFT/VK_RSHIFT and the others are pairs
        // The general code stays down while either side is held: with both Shifts down, releasing
        // the left clears VK_LSHIFT but leaves VK_SHIFT set.
        SetDown(keys, vk, down || (keys[other] & 0x80));
      } else {
        SetDown(keys, vk, down);
      }
      return;
    }
    // A double-click message stands in for the second button-down, so it has to count as a press
    // too.
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: SetDown(keys, VK_LBUTTON, true); return;
    case WM_LBUTTONUP: SetDown(keys, VK_LBUTTON, false); return;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: SetDown(keys, VK_RBUTTON, true); return;
    case WM_RBUTTONUP: SetDown(keys, VK_RBUTTON, false); return;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: SetDown(keys, VK_MBUTTON, true); return;
    case WM_MBUTTONUP: SetDown(keys, VK_MBUTTON, false); return;
    default: return;
  }
}

void ReadLockState() {
  SDL_Keymod m = SDL_GetModState();
  SetLockState((m & KMOD_CAPS) != 0, (m & KMOD_NUM) != 0, (m & KMOD_SCROLL) != 0);
}

// Reads the early view, so a mouse event that follows a Shift press carries MK_SHIFT even while
// the Shift message is still queued.
WPARAM MouseKeyFlags() {
  return ((g_kb.pressed[VK_LSHIFT] || g_kb.pressed[VK_RSHIFT]) ? MK_SHIFT : 0) |
         ((g_kb.pressed[VK_LCONTROL] || g_kb.pressed[VK_RCONTROL]) ? MK_CONTROL : 0);
}

void ResetKeyboard() { g_kb = KeyboardState(); }

}  // namespace win32

// Replaces only the lock bits and leaves the down bits alone. The early Num Lock copy is set as
// well, or the pad would translate by a different state than GetKeyboardState reports.
void SetLockState(bool capsLock, bool numLock, bool scrollLock) {
  BYTE* keys = win32::g_kb.keys;
  keys[VK_CAPITAL] = (BYTE)((keys[VK_CAPITAL] & ~1) | (capsLock ? 1 : 0));
  keys[VK_NUMLOCK] = (BYTE)((keys[VK_NUMLOCK] & ~1) | (numLock ? 1 : 0));
  keys[VK_SCROLL] = (BYTE)((keys[VK_SCROLL] & ~1) | (scrollLock ? 1 : 0));
  win32::g_kb.numLock = numLock;
}

}  // namespace plat

using namespace plat::win32;

// The caller's array must hold 256 bytes.
BOOL GetKeyboardState(PBYTE keyState) {
  if (!keyState) return FALSE;
  memcpy(keyState, g_kb.keys, 256);
  return TRUE;
}

// US layout, from the state passed in; nothing is written when the key makes no character.
int ToAscii(UINT virtKey, UINT, const BYTE* keyState, LPWORD out, UINT) {
  if (!keyState || !out || virtKey > 0xFF) return 0;
  // Only the general modifier codes are read, so a caller that builds its own array must set
  // VK_SHIFT, not just VK_LSHIFT.
  bool shift = keyState[VK_SHIFT] & 0x80, ctrl = keyState[VK_CONTROL] & 0x80, alt = keyState[VK_MENU] & 0x80;
  bool caps = keyState[VK_CAPITAL] & 0x01;
  if (ctrl && alt) return 0;  // AltGr: the US layout has nothing there
  int c = 0;
  if (virtKey >= 'A' && virtKey <= 'Z') {
    // Ctrl+A to Ctrl+Z give 1 to 26, whatever Shift says. Otherwise Shift and Caps Lock cancel
    // each other: either alone gives 'A', both together 'a'.
    c = ctrl ? (int)(virtKey - 'A' + 1) : (shift != caps) ? (int)virtKey : (int)(virtKey - 'A' + 'a');
  } else if (virtKey >= '0' && virtKey <= '9') {
    // Caps Lock does not affect digits, and Ctrl with a digit makes no character.
    if (!ctrl) c = shift ? kShiftedDigits[virtKey - '0'] : (int)virtKey;
  } else if (virtKey >= VK_NUMPAD0 && virtKey <= VK_NUMPAD9) {
    // Num Lock is not checked here: TranslateKey has already turned the pad digits into navigation
    // keys when it is off.
    c = (int)('0' + virtKey - VK_NUMPAD0);
  } else {
    switch (virtKey) {
      case VK_SPACE: c = ' '; break;
      case VK_RETURN: c = ctrl ? 0x0A : 0x0D; break;
      case VK_BACK: c = ctrl ? 0x7F : 0x08; break;
      case VK_TAB: c = 0x09; break;
      case VK_ESCAPE: c = 0x1B; break;
      case VK_MULTIPLY: c = '*'; break;
      case VK_ADD: c = '+'; break;
      case VK_SUBTRACT: c = '-'; break;
      case VK_DECIMAL: c = '.'; break;
      case VK_DIVIDE: c = '/'; break;
      default:
        for (const OemPair& p : kOem)
          if (p.vk == virtKey && !ctrl) c = shift ? p.shifted : p.plain;
        break;
    }
  }
  // 0 doubles as "no character", so a NUL is never returned as one.
  if (!c) return 0;
  *out = (WORD)c;
  return 1;
}
