// The application state machine and the loading screen.
#include "app.h"

#include "resources.h"
#include "win32/kernel.h"

namespace {

constexpr float kThird = 1.0f / 3.0f;  // 0.33333334, the float nearest to 1/3

}  // namespace

cLoading::cLoading(vq::iDevice* dev) : device(dev) {}

cLoading::~cLoading() {}

bool cLoading::Update(float) {
  const int count = g_resources->GetCount();
  const int loaded = g_resources->GetLoadedCount();
  if (count >= 1 && loaded < count) {
    g_resources->LoadNext();
    return false;
  }
  Sleep(1);
  return true;
}

void cLoading::Render() {
  const int count = g_resources->GetCount();
  const int loaded = g_resources->GetLoadedCount();
  device->Clear(0x00FFFFFFu);
  device->BeginScene();
  const vq::sColorF c0(vq::sColor(0x00990000u));
  const vq::sColorF c1(vq::sColor(0xFF990000u));
  if (count > 0 && loaded > 0) {
    vq::iLayer* layer = device->BeginLayer();
    vq::cLayer* writer = static_cast<vq::cLayer*>(layer);
    layer->primitive = vq::PRIM_TRIANGLE_LIST;
    layer->BeginOp();
    // Each third of the records fills one square; the square being filled grows from its centre and
    // fades in. The float steps leave the last square a hair short of full at the end, as tuned.
    float f = (float)loaded / (float)count;
    float x = 260.0f;
    while (f > kThird) {
      writer->AddRect(vq::rect(x - 25.0f, 215.0f, x + 25.0f, 265.0f), 0xFF990000u, vq::rect::Unit);
      f = (float)((double)f - (double)kThird);
      x += 60.0f;
    }
    const float t = (float)((double)f / (double)kThird);
    const float h = 25.0f * t;
    writer->AddRect(vq::rect(x - h, 240.0f - h, x + h, 240.0f + h), vq::Lerp(t, c0, c1).ToColor(), vq::rect::Unit);
    layer->EndOp();
    device->EndLayer();
  }
  device->EndScene();
}

cAppStateMachine::cAppStateMachine(vq::iDevice* dev) : device(dev), loading(dev), game(dev) {
  pendingState = APP_NONE;
  state = APP_LOADING;
}

cAppStateMachine::~cAppStateMachine() {}

bool cAppStateMachine::Update(float dt) {
  switch (state) {
    case APP_LOADING:
      if (loading.Update(dt)) {
        pendingState = APP_GAME;
        game.Init();
        game.Start();
      }
      return false;
    case APP_GAME:
      return game.Update(dt);
    default:
      return false;
  }
}

void cAppStateMachine::Render() {
  switch (state) {
    case APP_LOADING: loading.Render(); break;
    case APP_GAME: game.Render(); break;
    default: break;
  }
  // The frame that finished loading still shows the loading screen; the game's first frame is the next.
  if (pendingState != APP_NONE) {
    state = pendingState;
    pendingState = APP_NONE;
  }
}

void cAppStateMachine::OnDeactivate() {
  device->SetBool(vq::DB_PAUSED, true);
  game.SetSuspended(true);  // before the game's Init this only records the flag
}

void cAppStateMachine::OnActivate() {
  // Clearing the flag restarts the frame timer's measurement; the game leaves its pause at its next Update.
  device->SetBool(vq::DB_PAUSED, false);
}

void cAppStateMachine::OnInput(const vq::sInputEvent* event) {
  if (state == APP_GAME) game.OnInput(event);
}
