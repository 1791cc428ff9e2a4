// cPill: one item on the play field (a power pill, a skull or a sleep pill). Its placing, growing in
// and shrinking away, a skull's birth wait and chase, a power pill's idle faces, and its drawing with
// the eight global frames of the image "gubb". The pill field owns the items and drives them.
//
// Uses: vq value types, sprite writers and the random generator; WorldToScreen (world.h).
#pragma once

#include "vq/vq.h"

enum ePillKind : vq::i32 { PILL_POWER = 0, PILL_SKULL = 1, PILL_SLEEP = 2 };

enum ePillState : vq::i32 { PILL_FREE = 0, PILL_APPEARING = 1, PILL_ALIVE = 2, PILL_VANISHING = 3 };

// The idle face animations of a power pill, each 3 seconds long.
enum ePillFace : vq::i32 { FACE_SPIN = 0, FACE_SURPRISE = 1, FACE_GRIN = 2 };

// No constructor: a slot keeps what its previous item left in every field that the next Init does not
// set (a new power pill inherits a running face animation, for one). The field's Reset clears them all.
class cPill {
 public:
  void Clear();
  void InitPowerPill(const vq::vec2& pos, int colourType);
  void InitSkull(const vq::vec2& pos);
  void InitSleepPill(const vq::vec2& pos);
  void Kill();
  float GetRadius() const;
  void Update(float dt);
  bool UpdateAttack(float dt);  // false in the frame the attack ends
  // Into the current layer's open op, which holds draw order 7 and the image "gubb".
  void Draw(vq::iLayer* layer);

  float effect;          // power pill: power added when eaten; skull: toxic added by its hit
  float radius;          // contact radius at full scale
  vq::i32 colourType;    // power pill: 0, 1 or 2
  bool attacking;        // the skull is chasing the hero
  vq::vec2 target;       // the hero position: where the eyes look, where an attacking skull goes
  float attackTimer;     // seconds left of a skull's attack
  float birthDelay;      // seconds until a new skull is born
  float scale;           // drawing scale while appearing and vanishing
  ePillFace faceAnim;    // the running (or last) face animation
  float faceTimer;       // seconds left of the face animation; 0 when none runs
  float faceWait;        // seconds until the next face animation
  float spinTurns;       // whole turns of the spin, negative the other way
  ePillState state;
  vq::vec2 position;     // world position
  ePillKind kind;

 private:
  void SetState(ePillState s);
  void Grow(float dt);
  float RandomWait() const;
  void SetFaceAnim(ePillFace mode);
  void UpdateFace(float dt);
  void DrawFace(vq::iLayer* layer, const vq::vec2& pos, float alpha, float scale);
  void DrawNeutralFace(vq::iLayer* layer, const vq::vec2& pos, float alpha, float angle, float scale);
  void DrawSpinFace(vq::iLayer* layer, const vq::vec2& pos, float alpha, float scale);
  void DrawSurpriseFace(vq::iLayer* layer, const vq::vec2& pos, float alpha, float scale);
  void DrawGrinFace(vq::iLayer* layer, const vq::vec2& pos, float alpha, float scale);
};

// The items' frames in the image "gubb". The drawing writes the pill body's tint and the face parts'
// alpha before each use; the game-over screen draws its falling skulls with g_skullSprite.
extern vq::sSprite g_skullSprite;
extern vq::sSprite g_pillSprite;
extern vq::sSprite g_sleepPillSprite;
extern vq::sSprite g_pillEyesSprite;
extern vq::sSprite g_pillBrowsSprite;
extern vq::sSprite g_pillMouthSprite;
extern vq::sSprite g_pillWideMouthSprite;
extern vq::sSprite g_pillOpenMouthSprite;
