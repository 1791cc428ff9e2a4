// Shock rings and the ring writer.
// DrawRing writes an annulus (n + 1 quads between two radii) straight into the op that is open on a
// layer; the shock rings, the toxic bubbles and the scanlines' beat rings draw with it. cRingPool owns
// the 100 short-lived shock rings that grow out of or shrink into a point at a skull's attack.
// Uses the engine's render queue (the open op, its vertex count) and packed colours; positions are
// screen pixels.
#pragma once

#include "vq/vq.h"

// Appends 2 * segments + 2 vertices and 6 * (segments + 1) indices to the layer's open op, or nothing
// when they would not fit the frame's staging arrays. Inner vertices sample (0.5, v), outer (0.5, 1 - v).
void DrawRing(vq::iLayer* layer, const vq::vec2& centre, float innerRadius, float outerRadius,
              vq::sColor innerColour, vq::sColor outerColour, int segments, float v);

// One shock ring. Reset (or Init) gives every field its value before use.
class cRing {
 public:
  void Reset();
  void Init(vq::sColor colour, float size, float rate);
  void Update(float dt);
  void Draw(vq::iLayer* layer, float alphaScale);

  bool free = true;         // the slot holds no ring
  vq::vec2 position;        // centre
  float progress = 0.0f;    // 0 to 1; the ring is freed once it leaves that range
  float rate = 0.0f;        // progress per second: > 0 grows from 0, < 0 shrinks from 1; never 0
  float size = 0.0f;        // inner radius at progress 1
  vq::sColor colour;        // its alpha is the ring's greatest opacity
};

// The 100 shock rings; a spawn with all of them live is dropped.
class cRingPool {
 public:
  static constexpr int kCount = 100;

  void Reset();
  void Update(float dt);
  void Draw(vq::iLayer* layer);  // into the op the caller opened (order 6, image "line")
  void Spawn(const vq::vec2& position, vq::sColor colour, float size, float rate);

  cRing rings[kCount];
};
