// The hero: movement, contacts and drawing.
//
// Index of this file:
// [SECTION] Frames and life cycle
// [SECTION] Keys
// [SECTION] Sounds and effects
// [SECTION] One frame of movement
// [SECTION] Contacts
// [SECTION] Drawing
#include "hero.h"

#include <cmath>

#include "hud.h"
#include "particles.h"
#include "resources.h"
#include "world.h"

namespace {

const vq::sColor kPuffColour = 0xFF690C7A;        // opaque purple
const vq::sColor kLandingDustColour = 0x66999999;  // translucent grey

// The hit shapes, in texels of the body frame from its top-left corner (w downward), facing left.
struct sFrameRect {
  float u0, u1, w0, w1;
};
const sFrameRect kAwakeShapes[3] = {{14, 49, 13, 38}, {9, 24, 1, 17}, {1, 8, 13, 17}};
const sFrameRect kAsleepShape = {1, 41, 11, 39};

// A frame rectangle in play-field space: lower-left corner first.
vq::rect ToField(const sFrameRect& s, const vq::vec2& corner) {
  return vq::rect(corner.x + s.u0, corner.y - s.w1, corner.x + s.u1, corner.y - s.w0);
}

}  // namespace

// [SECTION] Frames and life cycle
// cHero(), Load, Reset, JumpSpeed, WalkSpeed

cHero::cHero()
    : bodySprite(vq::vec2(54, 40), vq::vec2(0, 0), vq::vec2(27, 20), 0xFFFFFFFF),
      wingSprite(vq::vec2(14, 12), vq::vec2(75, 1), vq::vec2(2, 6), 0xFFFFFFFF),
      eyeSprite(vq::vec2(7, 8), vq::vec2(56, 0), vq::vec2(3, 4), 0xFFFFFFFF),
      powerEyeSprite(vq::vec2(7, 8), vq::vec2(64, 0), vq::vec2(3, 4), 0xFFFFFFFF),
      feetSprite(vq::vec2(13, 4), vq::vec2(92, 1), vq::vec2(0, 0), 0xFFFFFFFF),
      sleepSprite(vq::vec2(54, 40), vq::vec2(68, 14), vq::vec2(27, 20), 0xFFFFFFFF) {}

void cHero::Load(cParticles* particles_, cHud* hud_) {
  particles = particles_;
  hud = hud_;
  image = g_resources->GetImage("gubb");
  stepSound1 = g_resources->GetSound("step1");
  stepSound2 = g_resources->GetSound("step2");
  jumpSound = g_resources->GetSound("jump");
  landSound = g_resources->GetSound("land");
  wingSound1 = g_resources->GetSound("wing1");
  wingSound2 = g_resources->GetSound("wing2");
  awakeSound = g_resources->GetSound("awake");
  sleepSound = g_resources->GetSound("sleep");
}

// The streak counters, the sound toggles, the facing and the jump's speed and gravity carry over.
void cHero::Reset() {
  position = vq::vec2(0.0f, 20.0f);
  keys[0] = keys[1] = keys[2] = false;
  walkVelocity = 0.0f;
  stepPhase = 0.0f;
  inAir = false;
  flapTimer = 0.0f;
  flapping = false;
  wingTimer = 0.0f;
  asleep = false;
  appeared = false;
  power = 0.0f;
}

float cHero::JumpSpeed(float power) { return static_cast<float>(static_cast<double>(power) * 250.0 + 130.0); }

float cHero::WalkSpeed(float power) { return static_cast<float>(static_cast<double>(power) * 210.0 + 40.0); }

// [SECTION] Keys
// OnKeyDown, OnKeyUp, ReleaseKeys, Appear

void cHero::OnKeyDown(eHeroKey key) {
  if (!appeared) Appear();
  keys[key] = true;
  if (asleep || key != HERO_KEY_JUMP) return;
  if (!inAir) {
    inAir = true;
    verticalSpeed = JumpSpeed(power);
    gravityFactor = 1.0f;
    jumpSound->Play();
    jumpSound->SetPitch(1.1f - 0.2f * power);
    jumpSound->SetPan(Pan());
  } else if (!flapping) {
    flapping = true;
    flapTimer = 1.0f;
    Flap();
  }
}

void cHero::OnKeyUp(eHeroKey key) {
  if (!appeared) return;
  keys[key] = false;
  if (asleep || key != HERO_KEY_JUMP || !inAir) return;
  flapping = false;
  // The jump cut: only while still rising with neither a wing beat nor a cut since the take-off.
  if (verticalSpeed > 0.0f && gravityFactor == 1.0f) {
    const float j = JumpSpeed(power);
    gravityFactor = (j + verticalSpeed) / (2.0f * j - verticalSpeed);
  }
}

// Losing activation lets go of the keys without cutting the jump.
void cHero::ReleaseKeys() {
  keys[0] = keys[1] = keys[2] = false;
  flapping = false;
}

void cHero::Appear() {
  appeared = true;
  position.x = 200.0f + vq::RandomFloat(240.0f);
  facingLeft = vq::RandomInt(1) == 1;
  SpawnPuff();
  awakeSound->Play();
  awakeSound->SetPan(Pan());
}

// [SECTION] Sounds and effects
// Flap, PlayStepSound, SpawnPuff

float cHero::Pan() const { return (position.x - 320.0f) / 320.0f; }

void cHero::Flap() {
  // Only a beat in a real fall slows it down, and it softens gravity afterwards.
  if (verticalSpeed < -20.0f) {
    verticalSpeed += 60.0f;
    const float j = JumpSpeed(power);
    gravityFactor = (j + verticalSpeed) / (2.0f * j - verticalSpeed);
  }
  wingTimer = 1.0f;
  vq::iSound* sound = wingSoundToggle == 1 ? wingSound2 : wingSound1;
  wingSoundToggle = wingSoundToggle == 1 ? 0 : 1;
  sound->Play();
  sound->SetPan(Pan());
  sound->SetVolume(vq::RandomRange(0.5f, 1.0f) * (0.7f * power + 0.3f));
}

void cHero::PlayStepSound(bool final) {
  vq::iSound* sound = stepSoundToggle == 1 ? stepSound2 : stepSound1;
  sound->Play();
  sound->SetPan(Pan());
  sound->SetVolume(vq::RandomRange(0.3f, 1.0f));
  if (!final) {
    sound->SetPitch(vq::RandomRange(0.95f, 1.05f));
    stepSoundToggle = stepSoundToggle == 1 ? 0 : 1;
  } else {
    stepSoundToggle = 0;  // a new walk starts on the first footstep
  }
}

void cHero::SpawnPuff() {
  for (int i = 0; i < 50; ++i) {
    const float dx = vq::RandomRange(-27.0f, 27.0f);
    const float dy = vq::RandomRange(-20.0f, 20.0f);
    particles->SpawnBubble(WorldToScreen(position.x + dx, position.y + dy), kPuffColour);
  }
}

// [SECTION] One frame of movement
// Update

void cHero::Update(float dt, float power_) {
  if (!appeared) return;
  power = power_;

  if (asleep && power <= 0.0f) {
    asleep = false;
    SpawnPuff();
    awakeSound->Play();
    awakeSound->SetPan(Pan());
  }

  // Walking: both keys held apply both steps, so the hero ends facing right.
  bool moved = false;
  if (keys[HERO_KEY_LEFT]) {
    moved = true;
    facingLeft = true;
    walkVelocity -= 5.0f * dt;
    if (walkVelocity < -1.0f) walkVelocity = -1.0f;
  }
  if (keys[HERO_KEY_RIGHT]) {
    moved = true;
    facingLeft = false;
    walkVelocity += 5.0f * dt;
    if (walkVelocity > 1.0f) walkVelocity = 1.0f;
  }

  if (moved) {
    stepPhase += std::fabs(walkVelocity) * dt * 15.0f;
    if (stepPhase > 2.0f) {
      stepPhase -= 2.0f;
      if (!inAir) {
        PlayStepSound(false);
        // Dust kicked up behind the hero.
        const float behind = facingLeft ? 23.0f : -23.0f;
        const vq::vec2 at = WorldToScreen(position.x + behind, position.y - 19.0f);
        const float green = vq::RandomRange(0.2f, 0.3f);
        const float alpha = vq::RandomRange(0.1f + 0.1f * power, 0.2f + 0.5f * power);
        particles->SpawnBubble(at, vq::sColorF(alpha, 0.5f, green, 0.0f).ToColor());
      }
    }
  }

  if (!keys[HERO_KEY_LEFT] && !keys[HERO_KEY_RIGHT]) {
    const float k = inAir ? 1.0f : 10.0f;
    walkVelocity -= k * walkVelocity * dt;
    // A step more than half done closes with a last footstep; a shorter one waits for the next walk.
    if (stepPhase > 1.0f) {
      if (!inAir) PlayStepSound(true);
      stepPhase = 0.0f;
    }
  }

  position.x += WalkSpeed(power) * walkVelocity * dt;
  if (position.x < -27.0f) position.x += 640.0f;
  if (position.x > 613.0f) position.x -= 640.0f;

  if (flapping) {
    flapTimer -= 7.0f * dt;
    if (flapTimer < 0.0f) {
      flapTimer = 1.0f;
      Flap();
    }
  }

  if (inAir) {
    verticalSpeed -= 200.0f * gravityFactor * dt;
    position.y += verticalSpeed * dt;
    if (position.y <= 20.0f) {
      position.y = 20.0f;
      flapping = false;
      inAir = false;
      const float v = verticalSpeed;
      landSound->Play();
      landSound->SetVolume((power + 0.3f) * std::fabs(v) / 200.0f);  // a hard landing passes more than 1
      landSound->SetPan(Pan());
      const float n = std::fabs(0.05f * v);
      if (n > 0.0f) {
        for (int count = 0; static_cast<float>(count) < n; ++count) {
          const float d = vq::RandomRange(-10.0f, 10.0f);
          particles->SpawnBubble(vq::vec2(position.x + d, 400.0f), kLandingDustColour);
        }
      }
      missStreak = 0;
      sleepStreak = 0;
      stompStreak = 0;
    } else if (position.y > 450.0f) {
      position.y = 450.0f;  // the speed is kept: gravity turns the hero down in its own time
    }
  }

  if (wingTimer > 0.0f) {
    wingTimer -= 10.0f * dt;
    if (wingTimer < 0.0f) wingTimer = 0.0f;
  }
}

// [SECTION] Contacts
// CircleIntersectsRect, GetCorner, Overlaps, TryStomp, EatSleepPill

bool CircleIntersectsRect(const vq::rect& r, const vq::vec2& c, float radius) {
  float s = 0.0f;
  if (c.x < r.x0) {
    const float dx = c.x - r.x0;
    s += dx * dx;
  } else if (c.x > r.x1) {
    const float dx = c.x - r.x1;
    s += dx * dx;
  }
  if (c.y < r.y0) {
    const float dy = c.y - r.y0;
    s += dy * dy;
  } else if (c.y > r.y1) {
    const float dy = c.y - r.y1;
    s += dy * dy;
  }
  return s <= radius * radius;
}

vq::vec2 cHero::GetCorner() const { return vq::vec2(position.x - 27.0f, position.y + 20.0f); }

// The item's point in the unmirrored body frame: an item near the right edge is moved one field width
// to the left while the hero reaches over the left edge, then reflected about the hero's centre line
// when it faces right.
vq::vec2 cHero::PrepareItemPoint(const vq::vec2& itemPos, float wrapRadius) const {
  const vq::vec2 k = GetCorner();
  vq::vec2 q = itemPos;
  if (k.x < 0.0f && q.x + wrapRadius > 586.0f) q.x -= 640.0f;
  if (!facingLeft) {
    const float centre = k.x + 27.0f;
    const float offset = q.x - centre;
    q.x = centre - offset;
  }
  return q;
}

bool cHero::Overlaps(const vq::vec2& itemPos, float radius) const {
  const vq::vec2 k = GetCorner();
  const vq::vec2 q = PrepareItemPoint(itemPos, radius);
  if (asleep) return CircleIntersectsRect(ToField(kAsleepShape, k), q, radius);
  for (const sFrameRect& shape : kAwakeShapes) {
    if (CircleIntersectsRect(ToField(shape, k), q, radius)) return true;
  }
  return false;
}

bool cHero::TryStomp(const vq::vec2& skullPos) {
  const vq::vec2 k = GetCorner();
  const vq::vec2 q = PrepareItemPoint(skullPos, 10.0f);
  const float from = asleep ? 1.0f : 14.0f;
  const float to = asleep ? 43.0f : 50.0f;
  if (inAir && q.y < k.y - 40.0f && k.x + from <= q.x && q.x <= k.x + to) {
    verticalSpeed = 100.0f;  // the bounce keeps the hero in the air with its gravity unchanged
    hud->AddStompBonus(WorldToScreen(skullPos), stompStreak);
    stompStreak += 1;
    return true;
  }
  hud->AddMissPopup(WorldToScreen(skullPos), missStreak);
  missStreak += 1;
  return false;
}

void cHero::EatSleepPill() {
  if (!asleep) {
    SpawnPuff();
    sleepSound->Play();
    sleepSound->SetPan(Pan());
    asleep = true;
    flapping = false;
  }
  hud->AddSleepPopup(WorldToScreen(position), sleepStreak);
  sleepStreak += 1;
}

// [SECTION] Drawing
// GetDrawPosition, GetWingAngle, Draw, DrawAwake, DrawAsleep

// Whole pixels; on the ground the second half of each step cycle lifts the hero by one pixel.
vq::vec2 cHero::GetDrawPosition() const {
  vq::vec2 s = WorldToScreen(position);
  s.x = std::trunc(s.x);
  s.y = std::trunc(s.y);
  if (!inAir && stepPhase > 1.0f) s.y -= 1.0f;
  return s;
}

// One beat swings the wing from -0.5 through +0.5 back to rest while wingTimer runs from 1 to 0.
float cHero::GetWingAngle() const {
  const float t = static_cast<float>(static_cast<double>(wingTimer) * (1.5 * static_cast<double>(3.14159274f)));
  return 0.5f * std::sin(t);
}

// While the hero crosses the left edge a second copy shows its other part at the right edge.
void cHero::Draw(vq::iLayer* layer) {
  if (!appeared) return;
  vq::vec2 p = GetDrawPosition();
  const bool mirror = !facingLeft;
  if (!asleep) {
    const float a = GetWingAngle();
    DrawAwake(layer, p, a, power, mirror, 1.0f);
    if (p.x < 27.0f) {
      p.x += 640.0f;
      DrawAwake(layer, p, a, power, mirror, 1.0f);
    }
  } else {
    DrawAsleep(layer, p, mirror, 1.0f);
    if (p.x < 27.0f) {
      p.x += 640.0f;
      DrawAsleep(layer, p, mirror, 1.0f);
    }
  }
}

// The sprite writers draw into the current layer, which is the one passed here. The offsets are
// body-frame points less the body's pivot; the quads' order puts the feet under the body and the wing
// and eyes over it.
void cHero::DrawAwake(vq::iLayer* /*layer*/, const vq::vec2& pos, float angle, float eyeMix, bool mirror,
                      float alpha) {
  const vq::vec2 scale(mirror ? -1.0f : 1.0f, 1.0f);
  const float sx = scale.x;
  eyeSprite.alpha = (1.0f - eyeMix) * alpha;
  powerEyeSprite.alpha = eyeMix * alpha;
  bodySprite.alpha = alpha;
  wingSprite.alpha = alpha;
  feetSprite.alpha = alpha;
  feetSprite.DrawScaled(pos + vq::vec2(3.0f * sx, 18.0f), scale);
  bodySprite.DrawScaled(pos, scale);
  wingSprite.DrawRotated(pos + vq::vec2(6.0f * sx, 6.0f), -angle, scale);
  eyeSprite.DrawScaled(pos + vq::vec2(-14.0f * sx, -11.0f), scale);
  powerEyeSprite.DrawScaled(pos + vq::vec2(-14.0f * sx, -11.0f), scale);
}

void cHero::DrawAsleep(vq::iLayer* /*layer*/, const vq::vec2& pos, bool mirror, float alpha) {
  const vq::vec2 scale(mirror ? -1.0f : 1.0f, 1.0f);
  sleepSprite.alpha = alpha;
  sleepSprite.DrawScaled(pos, scale);
}
