// The toxic overlay: the haze's easing after a hit, the bubbles switched on per hit and rising, and
// their drawing as rings and a full-screen quad.
#include "toxic_bubbles.h"

#include "rings.h"

void cToxicBubbles::Reset() {
  level = 0.0f;
  targetLevel = 0.0f;
  for (sToxicBubble& b : bubbles) {
    b.alpha = 0.0f;
    b.radius = vq::RandomRange(5.0f, 50.0f);
    b.x = vq::RandomRange(0.0f, 640.0f);
    b.y = vq::RandomRange(0.0f, 480.0f);
    b.speed = vq::RandomRange(20.0f, 200.0f);
  }
}

void cToxicBubbles::Trigger(float target) {
  level = 1.0f;
  targetLevel = target;
  const float scaled = target * 10.0f;
  const int m = vq::FastRound(scaled);
  const int n = m * m;
  // Each step switches on the first bubble that is off, where it waits; with none off it does nothing.
  for (int step = 0; step < n; ++step) {
    for (sToxicBubble& b : bubbles) {
      if (b.alpha == 0.0f) {
        b.alpha = 0.01f;
        break;
      }
    }
  }
}

void cToxicBubbles::Update(float dt) {
  if (targetLevel > 0.0f) {
    level -= dt / (targetLevel * 10.0f);
    if (level < targetLevel) {
      level = targetLevel;
      targetLevel = 0.0f;
    }
  }
  for (sToxicBubble& b : bubbles) {
    if (!(b.alpha > 0.0f)) continue;
    if (b.alpha < 1.0f) {
      b.alpha += dt;
      if (b.alpha > 1.0f) b.alpha = 1.0f;
    }
    b.y -= b.speed * dt;
    if (b.y < -b.radius) b.y = b.radius + 480.0f;  // out at the top, back in from below
  }
}

void cToxicBubbles::Draw(vq::iLayer* layer) {
  for (const sToxicBubble& b : bubbles) {
    if (!(b.alpha > 0.0f)) continue;
    vq::sColor colour = 0xFFFFFFFFu;
    colour.MulAlpha(level * 0.2f * b.alpha);
    DrawRing(layer, vq::vec2(b.x, b.y), b.radius, b.radius + 5.0f, colour, colour, 20, 0.25f);
  }
}

void cToxicBubbles::DrawFlash(vq::iLayer* layer) {
  const vq::u32 alpha = static_cast<vq::u32>(static_cast<int>(255.0f * level));
  const vq::sColor colour = (alpha << 24) | 0x00FFFFFFu;
  static_cast<vq::cLayer*>(layer)->AddRect(vq::rect(0.0f, 0.0f, 640.0f, 480.0f), colour, vq::rect::Unit);
}
