// The skull-hit overlay: a white haze that flashes full at a hit and eases back to half the toxic level,
// and up to 25 faint white rings (bubbles) that rise across the screen and stay until the next game.
// Uses the engine's random generator, packed colours and quad writer, and the ring writer (rings.h);
// screen pixels.
#pragma once

#include "vq/vq.h"

struct sToxicBubble {
  float x;
  float y;
  float radius;  // inner radius of the ring, 5 to 50
  float alpha;   // 0: off; switched on at 0.01, then rising to 1
  float speed;   // rising speed, pixels per second
};

// The constructor does nothing: Reset gives every field its value before use.
class cToxicBubbles {
 public:
  static constexpr int kCount = 25;

  void Reset();
  void Trigger(float target);      // a skull hit: full haze, easing to `target`; switches bubbles on
  void Update(float dt);
  void Draw(vq::iLayer* layer);      // the bubbles, into the op the caller opened (order 15, image "line")
  void DrawFlash(vq::iLayer* layer);  // the haze, into the op the caller opened (order 20, no image)

  sToxicBubble bubbles[kCount];
  float level;        // the haze's opacity and a factor of the bubbles' opacity, 0 to 1
  float targetLevel;  // where the easing after a hit stops; 0 while none runs
};
