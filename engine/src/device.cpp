// The device's construction, its settings by numeric id, the polled input state and the frame loop.
//
// Index of this file:
// [SECTION] Settings
// [SECTION] Input state
// [SECTION] The frame loop
#include "device.h"

#include "log.h"
#include "win32/win32.h"

namespace vq {

// Holds the single device object, its settings and the loop that drives the program. Settings are
// read and written by id; most are just stored, but the log file, the current directory, the
// window mode and the pause flag act at once. Start needs a window and a listener, then handles
// messages, refreshes the mouse state and calls the listener's Update and Render until one side
// asks to stop. Key flags last for one active frame.
cDevice* g_device = nullptr;
wchar_t g_currentDirectory[1024];

iDevice* CreateDevice(HINSTANCE instance) {
  // A second call returns null and not the existing device.
  if (g_device) return nullptr;
  g_device = new cDevice(instance);
  return g_device;
}

// The staging vertices are built with z = 0, which no writer ever changes.
cDevice::cDevice(HINSTANCE instance_) : instance(instance_), layer(stagingVertices, stagingIndices) {}

// [SECTION] Settings

void cDevice::SetString(eDeviceString id, const char* text) {
  switch (id) {
    case DS_APPLICATION_NAME:
      applicationName = text;
      break;
    case DS_CAPTION:
      caption = text;
      break;
    case DS_LOG_FILE:
      logFileName = text;
      // The old log is closed before the new name is opened, so the change takes effect
      // immediately.
      LogClose();
      OpenLog(logFileName.c_str());
      break;
    default:
      break;
  }
}

// The pointer refers to the device's own string, so it is only good until that setting changes. An
// unlisted id reads as "unknown".
const char* cDevice::GetString(eDeviceString id) {
  switch (id) {
    case DS_APPLICATION_NAME:
      return applicationName.c_str();
    case DS_CAPTION:
      return caption.c_str();
    case DS_LOG_FILE:
      return logFileName.c_str();
    default:
      return "unknown";
  }
}

void cDevice::SetWString(eDeviceWString id, const wchar_t* text) {
  switch (id) {
    case DW_USER_FOLDER:
      userFolder = text;
      break;
    case DW_CURRENT_DIRECTORY:
      SetCurrentDirectoryW(text);
      break;
    default:
      break;
  }
}

const wchar_t* cDevice::GetWString(eDeviceWString id) {
  switch (id) {
    case DW_USER_FOLDER:
      return userFolder.c_str();
    case DW_CURRENT_DIRECTORY: {
      // A directory too long for the buffer reads as empty, never as an older directory.
      const DWORD length = GetCurrentDirectoryW(1024, g_currentDirectory);
      // When the buffer is too small, the call returns the size it needs, which is 1024 or more
      // here; 0 means failure.
      if (length == 0 || length >= 1024) g_currentDirectory[0] = L'\0';
      return g_currentDirectory;
    }
    default:
      return L"unknown";
  }
}

// Stores the value and nothing else. A new virtual size shows only when SetProjection next runs.
void cDevice::SetInt(eDeviceInt id, int value) {
  switch (id) {
    case DI_WIDTH:
      width = value;
      break;
    case DI_HEIGHT:
      height = value;
      break;
    case DI_BITS_PER_PIXEL:
      bitsPerPixel = value;
      break;
    case DI_VIRTUAL_WIDTH:
      virtualWidth = value;
      break;
    case DI_VIRTUAL_HEIGHT:
      virtualHeight = value;
      break;
    default:
      break;
  }
}

int cDevice::GetInt(eDeviceInt id) {
  switch (id) {
    case DI_WIDTH:
      return width;
    case DI_HEIGHT:
      return height;
    case DI_BITS_PER_PIXEL:
      return bitsPerPixel;
    case DI_VIRTUAL_WIDTH:
      return virtualWidth;
    case DI_VIRTUAL_HEIGHT:
      return virtualHeight;
    default:
      return 0;
  }
}

void cDevice::SetBool(eDeviceBool id, bool value) {
  switch (id) {
    case DB_WINDOWED:
      SwitchDisplayMode(value);
      break;
    case DB_PAUSED:
      paused = value;
      // Clearing the flag restarts the frame measurement, whether or not it was set.
      if (!value) timer.Update();
      break;
    default:
      break;
  }
}

bool cDevice::GetBool(eDeviceBool id) {
  switch (id) {
    case DB_WINDOWED:
      return windowed;
    case DB_PAUSED:
      return paused;
    default:
      return false;
  }
}

// [SECTION] Input state

void cDevice::WarpCursor(const vec2* position) {
  (void)position;  // the cursor always returns to the stored position
  POINT point;
  point.x = static_cast<LONG>(inputState.cursorX);
  point.y = static_cast<LONG>(inputState.cursorY);
  // The stored position is relative to the client area, while SetCursorPos expects screen
  // coordinates.
  ClientToScreen(window, &point);
  SetCursorPos(point.x, point.y);
}

void cDevice::UpdateMouseInWindow() {
  POINT cursor = {0, 0};
  GetCursorPos(&cursor);
  RECT client = {0, 0, 0, 0};
  GetClientRect(window, &client);
  // The rectangle is converted as two corner points, hence the count of 2, to match the cursor's
  // screen coordinates.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  // A captured mouse counts as inside wherever it is. Otherwise it must be over the client area
  // with no other window covering it at that point.
  inputState.mouseInWindow = inputState.captured || (PtInRect(&client, cursor) && WindowFromPoint(cursor) == window);
}

// Takes the real cursor position as the starting state, so it needs an existing window.
void cDevice::InitInput() {
  POINT cursor = {0, 0};
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  inputState.cursorX = static_cast<float>(cursor.x);
  inputState.cursorY = static_cast<float>(cursor.y);
  ClearKeyFlags();
}

void cDevice::ClearKeyFlags() {
  for (u8& flag : inputState.keyFlags) flag = 0;
}

// [SECTION] The frame loop

bool cDevice::Start() {
  if (!window) {
    LogError("iDevice::Start(). You must call iDevice::Init() before.");
    return false;
  }
  if (!listener) {
    LogError("iDevice::Start(). You must set Listener object.");
    return false;
  }
  timer.Reset();
  active = true;
  for (;;) {
    MSG msg;
    bool quit = false;
    // Empties the whole queue before each frame, so input that has arrived is handled before
    // Update sees the state.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The break leaves only the message loop; the flag carries the request to the outer one.
        quit = true;
        break;
      }
      DispatchMessageA(&msg);
    }
    if (quit) break;
    UpdateMouseInWindow();
    // While inactive, messages are still handled, but no frame runs and the key flags aren't
    // cleared. The short sleep keeps the loop from using a full processor core.
    if (!active) {
      Sleep(1);
      continue;
    }
    timer.Update();
    // Checked again on each pass, and once more before Render, because a message handler or Update
    // may have removed the listener.
    if (!listener) break;
    // True from Update ends the loop without rendering that frame.
    if (listener->Update(timer.seconds)) break;
    if (listener) listener->Render();
    // Comes after Render, so Update and Render see the same flags within a frame.
    ClearKeyFlags();
  }
  active = false;
  return true;
}

}  // namespace vq
