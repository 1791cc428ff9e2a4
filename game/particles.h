// The particle pool of the play field: bouncing debris, rising bubbles, the turning warning mark of a
// skull about to be born, and red stars, 100 slots in all, drawn from four frames of the "fx" image.
// The hero, the pill field and the play rules spawn into it; a full pool drops new particles.
// Uses the engine's sprite writers (into the current layer) and the global random generator, whose
// draws each spawn makes in a fixed order. Positions are screen pixels, the ground line at y 400.
#pragma once

#include "vq/vq.h"

enum eParticleKind : vq::i32 {
  PARTICLE_DEBRIS = 0,
  PARTICLE_BUBBLE = 1,
  PARTICLE_WARNING_MARK = 2,
  PARTICLE_STAR = 3
};

struct sParticle {
  vq::vec2 pos;             // screen position
  vq::vec2 vel;             // pixels per second
  vq::i32 kind = 0;         // eParticleKind
  float life = 0.0f;        // seconds left; the slot is free while it is 0 or below
  vq::sColor colour;        // tint of the kind's frame
  float angle = 0.0f;       // star: turn angle in radians; bubble: sway phase 0..1
  float size = 0.0f;        // bubble: scale 0.5..1.5
};

// The angle that turns b onto a: atan2(a.y, a.x) - atan2(b.y, b.x).
float AngleBetween(const vq::vec2& a, const vq::vec2& b);

class cParticles {
 public:
  static constexpr int kCount = 100;

  cParticles();  // the four frames; Reset frees the slots

  void Reset();
  void Update(float dt);
  void Draw(vq::iLayer* layer);  // into the current layer's open op (order 5, image "fx")

  void SpawnBurst(const vq::vec2& pos, vq::sColor colour);  // five debris pieces
  void SpawnStars(const vq::vec2& pos);                     // ten red stars
  void SpawnBubble(const vq::vec2& pos, vq::sColor colour);
  void SpawnWarningMark(const vq::vec2& pos);               // lives three seconds

  sParticle particles[kCount];
  vq::sSprite debrisSprite;
  vq::sSprite bubbleSprite;
  vq::sSprite markSprite;
  vq::sSprite starSprite;

 private:
  int FindFree() const;  // the lowest free slot, or kCount
  void SpawnSpray(const vq::vec2& pos, vq::sColor colour, vq::i32 kind, int count, float maxSpeed);
};
