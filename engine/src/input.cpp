// Input events: one record per keyboard or mouse message, with the character, the modifier keys and
// the position, keeping the polled input state (cursor, capture, per-frame key flags) up to date.
#include "device.h"

#include "win32/win32.h"

namespace vq {

namespace {

// The code comes from the message; only codes inside the flag table mark it.
void MarkKey(sInputState& state, int code, u8 flag) {
  if (code >= 0 && code < 256) state.keyFlags[code] |= flag;
}

}  // namespace

void cDevice::OnInputEvent(int type, int code, int scanCode, int flags, int x, int y) {
  inputEvent.character = 0;
  inputEvent.type = type;

  BYTE keys[256] = {};
  GetKeyboardState(keys);

  if (type == EVENT_KEY_DOWN || type == EVENT_KEY_UP) {
    if (type == EVENT_KEY_DOWN) {
      if (!(flags & MOD_REPEAT)) MarkKey(inputState, code, KEY_WENT_DOWN);
    } else {
      MarkKey(inputState, code, KEY_WENT_UP);
    }
    WORD character = 0;
    ToAscii(static_cast<UINT>(code), static_cast<UINT>(scanCode), keys, &character, 0);
    inputEvent.character = character;
  }

  if (type == EVENT_WHEEL) {
    inputEvent.code = 0;
    inputEvent.wheel = code;  // the notches
    POINT point;
    point.x = x;
    point.y = y;
    ScreenToClient(window, &point);
    x = point.x;
    y = point.y;
  } else {
    inputEvent.wheel = 0;
    inputEvent.code = code;
    if (type == EVENT_BUTTON_DOWN) {
      MarkKey(inputState, code, KEY_WENT_DOWN);
      SetCapture(window);
      inputState.captured = true;
    } else if (type == EVENT_BUTTON_UP) {
      MarkKey(inputState, code, KEY_WENT_UP);
      ReleaseCapture();
      WarpCursor(nullptr);
      inputState.captured = false;
    }
  }

  u32 modifiers = static_cast<u32>(flags);
  if (keys[VK_SHIFT] & 0x80) modifiers |= MOD_SHIFT;
  if (keys[VK_CONTROL] & 0x80) modifiers |= MOD_CTRL;
  if (keys[VK_MENU] & 0x80) modifiers |= MOD_ALT;
  if (keys[VK_CAPITAL] & 0x01) modifiers |= MOD_CAPS_LOCK;
  if (keys[VK_SCROLL] & 0x01) modifiers |= MOD_SCROLL_LOCK;
  if (keys[VK_NUMLOCK] & 0x01) modifiers |= MOD_NUM_LOCK;
  inputEvent.modifiers = modifiers;

  if (x == -1) {
    inputEvent.x = inputState.cursorX;
    inputEvent.y = inputState.cursorY;
  } else {
    const int cx = x < 0 ? 0 : (x > width - 1 ? width - 1 : x);
    const int cy = y < 0 ? 0 : (y > height - 1 ? height - 1 : y);
    inputEvent.x = static_cast<float>(cx);
    inputEvent.y = static_cast<float>(cy);
  }

  if (type == EVENT_KEY_DOWN || type == EVENT_BUTTON_DOWN) {
    inputEvent.lastDownCode = inputEvent.code;
    inputEvent.lastDownCharacter = inputEvent.character;
  } else if (type == EVENT_MOUSE_MOVE) {
    inputState.cursorX = inputEvent.x;
    inputState.cursorY = inputEvent.y;
  }

  if (listener) listener->OnInput(&inputEvent);
}

}  // namespace vq
