// The program entry: makes the device, the resource registry and the state machine, runs the engine's
// start-up and frame loop, and tears down in order: the registry (every loaded object) while the device
// still exists, then the device, and last the state machine with the game. Only the executable links it.
#include "app.h"
#include "resources.h"
#include "win32/entry.h"
#include "win32/user.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vq::iDevice* device = vq::CreateDevice(instance);
  g_resources = CreateResources(device);
  cAppStateMachine app(device);
  device->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
  device->SetString(vq::DS_CAPTION, "Marrowkin");
  device->SetListener(&app);

  const bool started = device->Init();
  if (started) device->Start();
  else MessageBoxA(nullptr, "vqDevice initialization error.", "Error", MB_ICONERROR);

  if (g_resources) {
    delete g_resources;
    g_resources = nullptr;
  }
  delete device;
  // A start-up that failed is reported to the caller as a failure.
  return started ? 0 : 1;
}
