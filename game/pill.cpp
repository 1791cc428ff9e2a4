// cPill: placing, the life states, a skull's birth wait and chase, the power pills' face clock and
// the drawing of every kind; also the eight global frames of the items.
//
// Uses: vq::FastRound, vq::vec2::Normalize, the sprite writers, vq::RandomRange, vq::RandomInt;
// WorldToScreen (world.h).
//
// Index of this file:
// [SECTION] Placing and the life states
// [SECTION] The face clock of a power pill
// [SECTION] Drawing
#include "pill.h"

#include <cmath>

#include "world.h"

namespace {

constexpr float kTwoPi = 6.2831854820251465f;  // 2 pi as an f32

const float kPowerEffect[3] = {0.02f, 0.07f, 0.15f};
const vq::u32 kPowerTint[3] = {0xFFB1FBFCu, 0xFFFEE143u, 0xFFFD81F6u};

vq::vec2 Placed(const vq::vec2& pos) {
  return vq::vec2(static_cast<float>(vq::FastRound(pos.x)), static_cast<float>(vq::FastRound(pos.y)));
}

}  // namespace

vq::sSprite g_skullSprite(vq::vec2(22, 22), vq::vec2(0, 42), vq::vec2(11, 11), 0xFFFFFFFFu);
vq::sSprite g_pillSprite(vq::vec2(22, 22), vq::vec2(23, 42), vq::vec2(11, 11), 0xFFFFFFFFu);
vq::sSprite g_sleepPillSprite(vq::vec2(22, 22), vq::vec2(45, 42), vq::vec2(11, 11), 0xFFFFFFFFu);
vq::sSprite g_pillEyesSprite(vq::vec2(10, 4), vq::vec2(107, 1), vq::vec2(5, 3), 0xFFFFFFFFu);
vq::sSprite g_pillBrowsSprite(vq::vec2(14, 4), vq::vec2(113, 57), vq::vec2(7, 5), 0xFFFFFFFFu);
vq::sSprite g_pillMouthSprite(vq::vec2(8, 4), vq::vec2(70, 57), vq::vec2(4, -1), 0xFFFFFFFFu);
vq::sSprite g_pillWideMouthSprite(vq::vec2(16, 4), vq::vec2(79, 57), vq::vec2(9, -1), 0xFFFFFFFFu);
vq::sSprite g_pillOpenMouthSprite(vq::vec2(12, 6), vq::vec2(98, 57), vq::vec2(6, -1), 0xFFFFFFFFu);

// [SECTION] Placing and the life states

void cPill::Clear() {
  state = PILL_FREE;
  faceTimer = 0.0f;
  attacking = false;
  faceWait = 0.0f;
}

void cPill::InitPowerPill(const vq::vec2& pos, int c) {
  position = Placed(pos);
  kind = PILL_POWER;
  effect = kPowerEffect[c];
  colourType = c;
  faceWait = RandomWait() + 1.0f;
  SetState(PILL_APPEARING);
  radius = 10.0f;
  scale = 0.0f;
}

void cPill::InitSkull(const vq::vec2& pos) {
  position = Placed(pos);
  kind = PILL_SKULL;
  effect = 0.2f;
  attacking = false;
  SetState(PILL_APPEARING);
  radius = 10.0f;
  birthDelay = 3.0f;
  scale = 0.0f;
}

void cPill::InitSleepPill(const vq::vec2& pos) {
  position = Placed(pos);
  kind = PILL_SLEEP;
  SetState(PILL_APPEARING);
  radius = 10.0f;
  scale = 0.0f;
}

void cPill::Kill() {
  SetState(PILL_VANISHING);
  attacking = false;
}

float cPill::GetRadius() const { return radius * (state == PILL_ALIVE ? 1.0f : scale); }

void cPill::SetState(ePillState s) {
  if (s == PILL_APPEARING) scale = 0.0f;
  if (s == PILL_ALIVE) scale = 1.0f;
  state = s;
}

void cPill::Grow(float dt) {
  scale += 10.0f * dt;
  if (scale >= 1.0f) SetState(PILL_ALIVE);
}

void cPill::Update(float dt) {
  switch (state) {
    case PILL_FREE:
      break;
    case PILL_APPEARING:
      // A new skull waits at scale 0 until it is born; it grows from the frame after.
      if (kind == PILL_SKULL && birthDelay > 0.0f) {
        birthDelay -= dt;
      } else {
        Grow(dt);
      }
      break;
    case PILL_ALIVE:
      if (kind == PILL_SKULL && attacking) {
        vq::vec2 d = target - position;
        d.Normalize();
        position = position + d * 20.0f * dt;
      }
      if (kind == PILL_POWER) UpdateFace(dt);
      break;
    case PILL_VANISHING:
      scale -= 10.0f * dt;
      if (scale <= 0.0f) SetState(PILL_FREE);
      break;
  }
}

bool cPill::UpdateAttack(float dt) {
  attackTimer -= dt;
  // A timer landing exactly on 0 keeps the attack one more frame.
  if (attackTimer < 0.0f) {
    attackTimer = 0.0f;
    attacking = false;
  }
  return attacking;
}

// [SECTION] The face clock of a power pill

float cPill::RandomWait() const {
  if (colourType == 0) return vq::RandomRange(3.0f, 5.0f);
  if (colourType == 1) return vq::RandomRange(1.5f, 2.5f);
  return vq::RandomRange(0.5f, 1.5f);
}

void cPill::SetFaceAnim(ePillFace mode) {
  if (mode == FACE_SPIN) {
    spinTurns = static_cast<float>(vq::RandomInt(2) + 1);
    if (vq::RandomInt(1) == 1) spinTurns = -spinTurns;
  }
  faceTimer = 3.0f;
  faceAnim = mode;
}

void cPill::UpdateFace(float dt) {
  if (faceTimer > 0.0f) {
    faceTimer -= dt;
    if (faceTimer < 0.0f) {
      faceTimer = 0.0f;
      faceWait = RandomWait();
    }
  } else {
    faceWait -= dt;
    if (faceWait <= 0.0f) SetFaceAnim(static_cast<ePillFace>(vq::RandomInt(2)));
  }
}

// [SECTION] Drawing

void cPill::Draw(vq::iLayer* layer) {
  vq::vec2 p = WorldToScreen(position);
  const vq::vec2 size(scale, scale);
  switch (kind) {
    case PILL_SLEEP:
      g_sleepPillSprite.DrawScaled(p, size);
      break;
    case PILL_SKULL:
      // An attacking skull moves off whole pixels; it is drawn on them.
      p = vq::vec2(static_cast<float>(vq::FastRound(p.x)), static_cast<float>(vq::FastRound(p.y)));
      g_skullSprite.DrawScaled(p, size);
      break;
    case PILL_POWER:
      g_pillSprite.colour = kPowerTint[colourType];
      g_pillSprite.DrawScaled(p, size);
      DrawFace(layer, p, 1.0f, state == PILL_ALIVE ? 1.0f : scale);
      break;
  }
}

void cPill::DrawFace(vq::iLayer* layer, const vq::vec2& pos, float alpha, float s) {
  if (faceTimer <= 0.0f) {
    DrawNeutralFace(layer, pos, alpha, 0.0f, s);
    return;
  }
  switch (faceAnim) {
    case FACE_SPIN:
      DrawSpinFace(layer, pos, alpha, s);
      break;
    case FACE_SURPRISE:
      DrawSurpriseFace(layer, pos, alpha, s);
      break;
    case FACE_GRIN:
      DrawGrinFace(layer, pos, alpha, s);
      break;
  }
}

void cPill::DrawNeutralFace(vq::iLayer*, const vq::vec2& pos, float alpha, float angle, float s) {
  g_pillEyesSprite.alpha = alpha;
  g_pillMouthSprite.alpha = alpha;
  // Alive, the eyes look one screen pixel toward the target (y flipped from world to screen).
  vq::vec2 look;
  if (state == PILL_ALIVE) {
    vq::vec2 n = target - position;
    n.Normalize();
    look = vq::vec2(n.x, -n.y);
  }
  const vq::vec2 size(s, s);
  g_pillEyesSprite.DrawRotated(pos + look, angle, size);
  g_pillMouthSprite.DrawRotated(pos, angle, size);
}

namespace {

// The animations' cross-fade over the 3 seconds of faceTimer: up in the first half second, held,
// down in the last; returns the animation parts' alpha.
float FaceEnvelope(float t, float alpha) {
  float w = 0.5f;
  if (t > 2.5f) w = 3.0f - t;
  else if (t < 0.5f) w = t;
  return 2.0f * alpha * w;
}

}  // namespace

void cPill::DrawSpinFace(vq::iLayer* layer, const vq::vec2& pos, float alpha, float s) {
  const float t = faceTimer;
  const float k = FaceEnvelope(t, alpha);
  float q = t / 3.0f;
  if (spinTurns > 0.0f) q = 1.0f - q;
  const float angle = std::fabs(spinTurns) * kTwoPi * q;
  DrawNeutralFace(layer, pos, alpha - k, angle, s);
  g_pillBrowsSprite.alpha = k;
  g_pillOpenMouthSprite.alpha = k;
  const vq::vec2 size(s, s);
  g_pillBrowsSprite.DrawRotated(pos, angle, size);
  g_pillOpenMouthSprite.DrawRotated(pos, angle, size);
}

void cPill::DrawSurpriseFace(vq::iLayer* layer, const vq::vec2& pos, float alpha, float s) {
  const float t = faceTimer;
  const float k = FaceEnvelope(t, alpha);
  const float b = std::sin(t * kTwoPi) >= 0.0f ? 0.5f : 0.0f;
  DrawNeutralFace(layer, pos, alpha - k, 0.0f, s);
  g_pillBrowsSprite.alpha = k;
  g_pillOpenMouthSprite.alpha = k;
  const vq::vec2 size(s, s);
  g_pillBrowsSprite.DrawScaled(vq::vec2(pos.x, pos.y + b), size);
  g_pillOpenMouthSprite.DrawScaled(pos, size);
}

void cPill::DrawGrinFace(vq::iLayer* layer, const vq::vec2& pos, float alpha, float s) {
  const float k = FaceEnvelope(faceTimer, alpha);
  DrawNeutralFace(layer, pos, alpha - k, 0.0f, s);
  g_pillEyesSprite.alpha = k;
  g_pillWideMouthSprite.alpha = k;
  const vq::vec2 size(s, s);
  g_pillEyesSprite.DrawScaled(pos, size);
  g_pillWideMouthSprite.DrawScaled(pos, size);
}
