// cGame: the game itself, the listener that the application state machine drives once loading is done.
// It owns every play object, the stage table and the running values (power, its target, trip, toxic,
// stage), runs the four modes (publisher logo, title, play, game over) and, across them, the quit fade
// and the pause while the window is inactive.
//
// Its members are spread over files by concern:
//   game.cpp          construction, Init, Start, NewGame, SetMode, SetSuspended; Update, Render and
//                     OnInput with the logo and the title, the quit fade and the PAUSE overlay
//   play_rules.cpp    InitStages (the stage table), SetStage, CheckStageAdvance, UpdatePlay with the
//                     contact walk, OnInputPlay
//   play_drawing.cpp  DrawWorld: the play field's fifteen ops
//   game_over.cpp     UpdateGameOver, DrawGameOver, OnInputGameOver (name entry), LoadBestScores and
//                     SaveBestScores (hs.dat in the per-user folder, through best_scores.h)
//
// Uses the engine device (not owned) and the resource registry, which owns every image, sound, music
// track and font that the game and its objects hold pointers to.
#pragma once

#include <string>

#include "hero.h"
#include "hud.h"
#include "logo_screen.h"
#include "music_layers.h"
#include "particles.h"
#include "pill_field.h"
#include "rings.h"
#include "scenery.h"
#include "toxic_bubbles.h"
#include "vq/vq.h"

enum eGameMode : vq::i32 { MODE_LOGO = 0, MODE_PLAY = 1, MODE_TITLE = 2, MODE_GAME_OVER = 3 };

// The title's and the game-over screen's phases.
enum eFadePhase : vq::i32 { FADE_IN = 0, FADE_SHOWN = 1, FADE_OUT = 2 };

// One entry of the stage table.
struct sStage {
  vq::i32 skullLimit = 0;  // most skulls alive at once
  vq::i32 sleepLimit = 0;  // most sleep pills alive at once
  vq::i32 pillLimit[3];  // most power pills alive at once, by colour type
  float multiplier = 0.0f;  // score multiplier
  float tripNeeded = 0.0f;  // trip needed to leave the stage (stages 2 to 11)
  float scoreNeeded = 0.0f;  // score needed to leave the stage (stages 2 to 11)
};

// A skull drifting down the game-over screen, in screen pixels and pixels per second.
struct sFallingSprite {
  float x, y;
  float vx, vy;
  float mass = 0.0f;  // divides the wind's push
};

class cGame : public vq::iDeviceListener {
 public:
  static constexpr int kStages = 13;
  static constexpr int kFallingSkulls = 20;
  static constexpr int kNameMax = 10;

  explicit cGame(vq::iDevice* device);
  ~cGame() override;

  bool Update(float dt) override;  // true ends the frame loop: the quit fade has run out
  void Render() override;
  void OnInput(const vq::sInputEvent* event) override;

  void Init();  // once, in the frame loading completes: resources, music, play objects, best scores
  void Start();  // right after Init: the logo with a fresh game
  void NewGame();
  void SetMode(eGameMode mode);
  void SetSuspended(bool suspended);

  // play_rules.cpp
  void InitStages();
  void SetStage(int s);
  void CheckStageAdvance();
  void UpdatePlay(float dt);
  void OnInputPlay(const vq::sInputEvent* event);

  // play_drawing.cpp
  void DrawWorld(vq::iLayer* layer);

  // game_over.cpp
  void UpdateGameOver(float dt);
  void DrawGameOver(vq::iLayer* layer);
  void OnInputGameOver(const vq::sInputEvent* event);
  void LoadBestScores();
  void SaveBestScores();

  vq::iDevice* device;
  vq::iFont* font = nullptr;  // "font": title, PAUSE and game-over texts
  vq::iImage* gubbImage = nullptr;  // "gubb": hero, items, falling skulls
  vq::iImage* fxImage = nullptr;  // "fx": particles
  vq::iImage* lineImage = nullptr;  // "line": rings, toxic bubbles
  vq::iImage* spireImage = nullptr;  // "spire": the turning title background
  vq::iImage* titleImage = nullptr;  // "title": the game's name
  vq::iSound* pillSounds[3] = {};  // "p1", "p2", "p3" by the eaten pill's colour type
  vq::iSound* toxicSound = nullptr;  // "toxic": a skull hit
  cMusicTrack tracks[3];
  cBeatDetector beatDetector;
  cRingPool rings;
  cParticles particles;
  cToxicBubbles toxicBubbles;
  cHero hero;
  cPillField pillField;
  cScenery scenery;
  cLogoScreen logoScreen;
  cHud hud;
  float trip = 0.0f;  // running integral of power over play time
  float toxic = 0.0f;  // 0 to 1; the game ends when it reaches 1
  float power = 0.0f;  // 0 to 1
  float powerTarget = 0.0f;  // what power climbs to
  sStage stages[kStages] = {};
  vq::i32 stage = 0;  // 0 to 12, shown as stage + 1
  eGameMode mode = MODE_LOGO;
  float whiteFlash = 0.0f;  // the title's white flash after a game over; nothing drawn at 0 or below
  float gameOverPower = 0.0f;
  eFadePhase gameOverPhase = FADE_IN;
  float gameOverFade = 0.0f;
  float gameOverAlpha = 0.0f;
  float cursorBlink = 0.0f;  // 0 to 2
  vq::i32 bestPlace = 3;  // the row being named 0..2; 3 no row; 5 the name was confirmed
  std::string playerName;
  float windPhase = 0.0f;  // radians
  float wind = 0.0f;
  sFallingSprite fallingSkulls[kFallingSkulls] = {};
  vq::sSprite skullSprite;
  bool suspended = false;
  float titleFade = 0.0f;
  eFadePhase titlePhase = FADE_IN;
  float titleSpin = 0.0f;  // radians, 0 to 2 pi
  vq::sSprite titleSprite;
  vq::sSprite spireSprite;
  bool quitting = false;
  float quitFade = 0.0f;  // 1 down to below 0
  bool initialised = false;

 private:
  cGame(const cGame&) = delete;
  cGame& operator=(const cGame&) = delete;
};
