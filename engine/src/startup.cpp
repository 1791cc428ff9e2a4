// The device's start-up, its shut-down and the switch between windowed and full-screen mode: fixed
// sequences over the log, the window, Direct3D, the audio output, the random generator and FreeType.
#include "device.h"

#include "font_library.h"
#include "log.h"
#include "win32/win32.h"

namespace vq {

bool cDevice::Init() {
  if (userFolder.empty()) MakeUserFolder();
  if (!OpenLog(logFileName.c_str())) return false;
  LogWrite("vqDevice started..\n");
  LogHeader();
  if (!CreateMainWindow()) return false;
  InitInput();
  const bool graphics = InitD3D();
  const bool audio = InitAudio();  // whatever Direct3D gave
  SeedRandom(MakeRandomSeed(static_cast<u32>(reinterpret_cast<uintptr_t>(instance))));
  InitFreeType();  // a failure is only logged
  return graphics && audio;
}

cDevice::~cDevice() { Shutdown(); }

// Each step tests its own handle, so a device whose start-up stopped early shuts down as far as it got.
// Direct3D goes before the window: from then on activation and paint messages reach no listener.
void cDevice::Shutdown() {
  DoneFreeType();
  ShutdownD3D();
  ShutdownAudio();
  DestroyWindow();
  LogWrite("\nThe End...");
  LogClose();
  listener = nullptr;
  if (g_device == this) g_device = nullptr;
}

void cDevice::SwitchDisplayMode(bool value) {
  // Before the Direct3D device exists the value only decides the mode it will be made in.
  if (!d3dDevice || value == windowed) {
    windowed = value;
    return;
  }
  // A mode that was not found at start-up cannot be switched to.
  if (windowedPresent.BackBufferFormat == D3DFMT_UNKNOWN || fullscreenPresent.BackBufferFormat == D3DFMT_UNKNOWN) {
    return;
  }
  if (windowed) GetWindowRect(window, &windowedRect);
  windowed = value;
  activePresent = windowed ? &windowedPresent : &fullscreenPresent;
  UpdateBitDepth();
  ResetDevice();
  ApplyWindowMode();
}

}  // namespace vq
