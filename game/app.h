// The application's top level: the state machine that the device calls, which hands every frame to the
// loading screen until all data files are in and then to the game, and turns the window's deactivation
// into the device's paused setting and the game's pause; and the loading screen with its three squares.
//
// Uses the engine device (not owned), the resource registry g_resources and cGame.
#pragma once

#include "game.h"
#include "vq/vq.h"

enum eAppState : vq::i32 { APP_NONE = 0, APP_LOADING = 1, APP_GAME = 2 };

// Loads one registered file per frame and shows the progress as three squares on white.
class cLoading : public vq::iDeviceListener {
 public:
  explicit cLoading(vq::iDevice* device);
  ~cLoading() override;

  bool Update(float dt) override;  // true once every file is loaded
  void Render() override;

  vq::iDevice* device;
};

class cAppStateMachine : public vq::iDeviceListener {
 public:
  explicit cAppStateMachine(vq::iDevice* device);
  ~cAppStateMachine() override;

  bool Update(float dt) override;
  void Render() override;
  void OnDeactivate() override;
  void OnActivate() override;
  void OnInput(const vq::sInputEvent* event) override;

  vq::iDevice* device;
  eAppState state = APP_LOADING;        // whose listener gets the frame and the input
  eAppState pendingState = APP_NONE;    // requested in Update, applied at the end of Render
  cLoading loading;
  cGame game;

 private:
  cAppStateMachine(const cAppStateMachine&) = delete;
  cAppStateMachine& operator=(const cAppStateMachine&) = delete;
};
