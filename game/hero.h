// The hero: the bird the player walks, jumps and flaps across the play field, with its footsteps, wing
// beats, landings, sleep and waking; its hit shapes against the items' circles, the skull stomp and the
// sleep pill with their pop-ups; and its picture from the image "gubb".
// Uses the particle pool (puffs and dust), the score display (pop-ups), the registry (image and sounds).
#pragma once

#include "vq/vq.h"

class cParticles;
class cHud;

// Index into cHero::keys.
enum eHeroKey : int { HERO_KEY_LEFT = 0, HERO_KEY_RIGHT = 1, HERO_KEY_JUMP = 2 };

// True when the circle touches or overlaps the rectangle (x0 <= x1, y0 <= y1).
bool CircleIntersectsRect(const vq::rect& r, const vq::vec2& centre, float radius);

class cHero {
 public:
  cHero();

  void Load(cParticles* particles, cHud* hud);
  void Reset();
  void OnKeyDown(eHeroKey key);
  void OnKeyUp(eHeroKey key);
  void ReleaseKeys();
  void Update(float dt, float power);
  static float JumpSpeed(float power);
  static float WalkSpeed(float power);

  vq::vec2 GetCorner() const;
  bool Overlaps(const vq::vec2& itemPos, float radius) const;
  bool TryStomp(const vq::vec2& skullPos);
  void EatSleepPill();
  void Draw(vq::iLayer* layer);

  // Internal steps, public for the tests.
  void Appear();
  void Flap();
  void PlayStepSound(bool final);
  void SpawnPuff();
  vq::vec2 GetDrawPosition() const;
  float GetWingAngle() const;
  void DrawAwake(vq::iLayer* layer, const vq::vec2& pos, float angle, float eyeMix, bool mirror, float alpha);
  void DrawAsleep(vq::iLayer* layer, const vq::vec2& pos, bool mirror, float alpha);

  cParticles* particles = nullptr;
  cHud* hud = nullptr;
  bool keys[3] = {false, false, false};
  vq::vec2 position{0.0f, 20.0f};  // centre of the 54 x 40 body; 20 stands on the ground line
  float walkVelocity = 0.0f;       // -1..1 of the walk speed, negative to the left
  float stepPhase = 0.0f;          // 0..2, a footstep each time it passes 2
  bool facingLeft = false;         // true: drawn as the art stands; false: mirrored
  float power = 0.0f;
  bool asleep = false;
  bool appeared = false;
  vq::i32 missStreak = 0;
  vq::i32 sleepStreak = 0;
  vq::i32 stompStreak = 0;
  bool inAir = false;
  bool flapping = false;
  float wingTimer = 0.0f;
  float verticalSpeed = 0.0f;  // upward positive
  float flapTimer = 0.0f;
  float gravityFactor = 1.0f;
  vq::i32 stepSoundToggle = 0;
  vq::i32 wingSoundToggle = 0;
  vq::iImage* image = nullptr;
  vq::iSound* stepSound1 = nullptr;
  vq::iSound* stepSound2 = nullptr;
  vq::iSound* jumpSound = nullptr;
  vq::iSound* landSound = nullptr;
  vq::iSound* wingSound1 = nullptr;
  vq::iSound* wingSound2 = nullptr;
  vq::iSound* awakeSound = nullptr;
  vq::iSound* sleepSound = nullptr;
  vq::sSprite bodySprite;
  vq::sSprite wingSprite;
  vq::sSprite eyeSprite;
  vq::sSprite powerEyeSprite;
  vq::sSprite feetSprite;
  vq::sSprite sleepSprite;

 private:
  vq::vec2 PrepareItemPoint(const vq::vec2& itemPos, float wrapRadius) const;
  float Pan() const;
};
