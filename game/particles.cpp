// The particle pool: spawning with its fixed order of random draws, motion with gravity, bounce, sway
// and wrap, and the drawing of each kind with its fade and scale.
#include "particles.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079637f;
constexpr float kTwoPi = 6.28318548f;
constexpr float kEightPi = 25.132741928100586f;

// Debris and stars bounce on the ground line, 3 pixels above it.
void GroundTest(sParticle& p) {
  if (p.pos.y + 3.0f > 400.0f) {
    p.pos.y = 397.0f;
    p.vel.y *= -0.5f;
    p.vel.x *= 0.7f;
  }
}

void Fall(sParticle& p, float dt) {
  p.vel = p.vel + vq::vec2(0.0f, 200.0f) * dt;
  p.pos = p.pos + p.vel * dt;
}

// Debris and stars shrink and fade over their last half second.
float LastHalfSecond(float life) { return life < 0.5f ? 2.0f * life : 1.0f; }

}  // namespace

float AngleBetween(const vq::vec2& a, const vq::vec2& b) { return std::atan2(a.y, a.x) - std::atan2(b.y, b.x); }

cParticles::cParticles()
    : debrisSprite(vq::vec2(8.0f, 12.0f), vq::vec2(0.0f, 0.0f), vq::vec2(3.0f, 7.0f), 0xFFFFFFFFu),
      bubbleSprite(vq::vec2(8.0f, 8.0f), vq::vec2(16.0f, 22.0f), vq::vec2(4.0f, 4.0f), 0xFFFFFFFFu),
      markSprite(vq::vec2(36.0f, 32.0f), vq::vec2(28.0f, 0.0f), vq::vec2(15.0f, 13.0f), 0xFFFFFFFFu),
      starSprite(vq::vec2(12.0f, 12.0f), vq::vec2(1.0f, 19.0f), vq::vec2(6.0f, 6.0f), 0xFFFFFFFFu) {}

void cParticles::Reset() {
  for (sParticle& p : particles) p.life = 0.0f;
}

int cParticles::FindFree() const {
  for (int i = 0; i < kCount; ++i)
    if (particles[i].life <= 0.0f) return i;
  return kCount;
}

void cParticles::SpawnBubble(const vq::vec2& pos, vq::sColor colour) {
  const int i = FindFree();
  if (i == kCount) return;
  sParticle& p = particles[i];
  p.angle = vq::RandomFloat(1.0f);
  p.size = vq::RandomRange(0.5f, 1.5f);
  p.life = vq::RandomRange(0.5f, 1.5f);
  p.vel.y = -vq::RandomRange(0.0f, 100.0f);
  p.vel.x = vq::RandomRange(-10.0f, 10.0f);
  p.colour = colour;
  p.pos = pos;
  p.kind = PARTICLE_BUBBLE;
}

void cParticles::SpawnWarningMark(const vq::vec2& pos) {
  const int i = FindFree();
  if (i == kCount) return;
  sParticle& p = particles[i];
  p.life = 3.0f;
  p.colour = 0xFF000000u;
  p.pos = pos;
  p.kind = PARTICLE_WARNING_MARK;
}

void cParticles::SpawnBurst(const vq::vec2& pos, vq::sColor colour) {
  SpawnSpray(pos, colour, PARTICLE_DEBRIS, 5, 200.0f);
}

void cParticles::SpawnStars(const vq::vec2& pos) { SpawnSpray(pos, 0xFF000000u, PARTICLE_STAR, 10, 100.0f); }

// Pieces fly apart 1 to 1.5 radians from each other. The speed is drawn even for a piece that finds no
// slot, and then the direction does not advance.
void cParticles::SpawnSpray(const vq::vec2& pos, vq::sColor colour, vq::i32 kind, int count, float maxSpeed) {
  float a = vq::RandomRange(-kPi, kPi);
  for (int n = 0; n < count; ++n) {
    const float speed = vq::RandomRange(10.0f, maxSpeed);
    const int i = FindFree();
    if (i == kCount) continue;
    sParticle& p = particles[i];
    p.life = vq::RandomRange(0.2f, 0.7f);
    p.vel = vq::vec2(1.0f, 0.0f).Rotate(a) * speed;
    p.pos = pos;
    p.kind = kind;
    if (kind == PARTICLE_STAR) {
      const float t = vq::RandomRange(0.0f, 1.0f);
      p.colour = vq::Lerp(t, vq::sColorF(0xFF940606u), vq::sColorF(0xFFDB0000u)).ToColor();
      p.angle = vq::RandomRange(0.0f, kPi);
    } else {
      p.colour = colour;
    }
    a += vq::RandomRange(1.0f, 1.5f);
  }
}

void cParticles::Update(float dt) {
  for (sParticle& p : particles) {
    if (p.life <= 0.0f) continue;
    switch (p.kind) {
      case PARTICLE_DEBRIS:
        Fall(p, dt);
        GroundTest(p);
        break;
      case PARTICLE_BUBBLE: {
        p.vel.y -= 100.0f * dt;
        const float phase = (p.angle + p.life) * kTwoPi;
        p.vel.x += std::sin(phase) * 200.0f * dt;
        p.pos = p.pos + p.vel * dt;
        // A bubble leaving one side comes back on the other, a few pixels in from the edge.
        if (p.pos.x >= 644.0f) p.pos.x -= 643.0f;
        if (p.pos.x <= -4.0f) p.pos.x += 647.0f;
        break;
      }
      case PARTICLE_STAR:
        Fall(p, dt);
        p.angle += kHalfPi * dt;
        GroundTest(p);
        break;
      default:  // a warning mark stays where it was placed
        break;
    }
    p.life -= dt;
    if (p.life <= 0.0f) p.life = 0.0f;
  }
}

void cParticles::Draw(vq::iLayer*) {
  for (const sParticle& p : particles) {
    if (p.life <= 0.0f) continue;
    switch (p.kind) {
      case PARTICLE_DEBRIS: {
        const float a = LastHalfSecond(p.life);
        debrisSprite.colour = p.colour;
        debrisSprite.alpha = std::sqrt(a);
        // The frame's long (downward) side follows the flight direction.
        debrisSprite.DrawRotated(p.pos, AngleBetween(p.vel, vq::vec2(0.0f, 1.0f)), vq::vec2(a, a));
        break;
      }
      case PARTICLE_BUBBLE: {
        const float a = p.life < 1.0f ? p.life : 1.0f;
        bubbleSprite.colour = p.colour;
        bubbleSprite.alpha = std::sqrt(a);
        const float s = p.size * a;
        bubbleSprite.DrawScaled(p.pos, vq::vec2(s, s));
        break;
      }
      case PARTICLE_WARNING_MARK: {
        const float b = p.life > 2.0f ? 3.0f - p.life : 1.0f;
        const float s = std::cos((1.0f - p.life / 3.0f) * kHalfPi);
        const float t = (3.0f - p.life) * kEightPi;
        // Two larger, fainter ghosts trail behind the mark.
        markSprite.colour = p.colour;
        markSprite.alpha = std::sqrt(b);
        markSprite.DrawRotated(p.pos, t, vq::vec2(s, s));
        markSprite.alpha *= 0.66f;
        markSprite.DrawRotated(p.pos, t - 0.2f, vq::vec2(1.1f * s, 1.1f * s));
        markSprite.alpha *= 0.33f;
        markSprite.DrawRotated(p.pos, t - 0.4f, vq::vec2(1.2f * s, 1.2f * s));
        break;
      }
      case PARTICLE_STAR: {
        const float a = LastHalfSecond(p.life);
        starSprite.colour = p.colour;
        starSprite.alpha = std::sqrt(a);
        starSprite.DrawRotated(p.pos, p.angle, vq::vec2(a, a));
        break;
      }
      default:
        break;
    }
  }
}
