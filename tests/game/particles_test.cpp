// The particle pool: each spawn's random draws against the generator seeded here, the full and the
// nearly full pool, the kinds' motion, bounce, sway, wrap and ageing, their quads in the real engine's
// layer, and one particle of each kind through the rasteriser against a golden frame.
#include "particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/fixture.h"
#include "support/game_data.h"
#include "support/golden.h"
#include "support/headless.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr vq::u32 kSeed = 20261219u;

// The generator's next number, to show how far a spawn has drawn.
vq::u32 NextAfter(vq::u32 seed, int draws) {
  vq::SeedRandom(seed);
  for (int i = 0; i < draws; ++i) vq::RandomFloat(1.0f);
  return vq::Random();
}

// Every slot live with a warning mark (which draws nothing from the generator).
void FillWithMarks(cParticles& p) {
  p.Reset();
  for (int i = 0; i < cParticles::kCount; ++i) p.SpawnWarningMark(vq::vec2(static_cast<float>(i), 0.0f));
}

vq::u32 AlphaOf(vq::sColor c) { return c.argb >> 24; }

// ---------------------------------------------------------------------------------------------
// Spawning

TEST(ParticleSpawn, BubbleDrawsPhaseSizeLifeAndSpeedsInThatOrder) {
  cParticles p;
  p.Reset();
  vq::SeedRandom(kSeed);
  p.SpawnBubble(vq::vec2(50.0f, 60.0f), 0x66999999u);
  const vq::u32 after = vq::Random();

  vq::SeedRandom(kSeed);
  const float angle = vq::RandomFloat(1.0f);
  const float size = vq::RandomRange(0.5f, 1.5f);
  const float life = vq::RandomRange(0.5f, 1.5f);
  const float vy = -vq::RandomRange(0.0f, 100.0f);
  const float vx = vq::RandomRange(-10.0f, 10.0f);
  EXPECT_EQ(vq::Random(), after);

  const sParticle& b = p.particles[0];
  EXPECT_EQ(b.kind, PARTICLE_BUBBLE);
  EXPECT_EQ(b.angle, angle);
  EXPECT_EQ(b.size, size);
  EXPECT_EQ(b.life, life);
  EXPECT_EQ(b.vel, vq::vec2(vx, vy));
  EXPECT_EQ(b.pos, vq::vec2(50.0f, 60.0f));
  EXPECT_EQ(b.colour, 0x66999999u);
  for (int i = 1; i < cParticles::kCount; ++i) EXPECT_LE(p.particles[i].life, 0.0f);
}

TEST(ParticleSpawn, WarningMarkDrawsNothingAndKeepsTheSlotsOtherFields) {
  cParticles p;
  p.Reset();
  p.particles[0].vel = vq::vec2(3.0f, 4.0f);
  p.particles[0].angle = 0.5f;
  p.particles[0].size = 1.25f;
  vq::SeedRandom(kSeed);
  p.SpawnWarningMark(vq::vec2(120.0f, 330.0f));
  const vq::u32 after = vq::Random();
  EXPECT_EQ(after, NextAfter(kSeed, 0));
  const sParticle& m = p.particles[0];
  EXPECT_EQ(m.kind, PARTICLE_WARNING_MARK);
  EXPECT_EQ(m.life, 3.0f);
  EXPECT_EQ(m.colour, 0xFF000000u);
  EXPECT_EQ(m.pos, vq::vec2(120.0f, 330.0f));
  EXPECT_EQ(m.vel, vq::vec2(3.0f, 4.0f));
  EXPECT_EQ(m.angle, 0.5f);
  EXPECT_EQ(m.size, 1.25f);
}

TEST(ParticleSpawn, BurstIntoAFreePoolSpreadsFivePiecesOneToOneAndAHalfRadiansApart) {
  cParticles p;
  p.Reset();
  vq::SeedRandom(kSeed);
  p.SpawnBurst(vq::vec2(200.0f, 300.0f), 0xFF690C7Au);
  const vq::u32 after = vq::Random();

  vq::SeedRandom(kSeed);
  float a = vq::RandomRange(-kPi, kPi);
  for (int i = 0; i < 5; ++i) {
    const float speed = vq::RandomRange(10.0f, 200.0f);
    const float life = vq::RandomRange(0.2f, 0.7f);
    const sParticle& d = p.particles[i];
    EXPECT_EQ(d.kind, PARTICLE_DEBRIS) << i;
    EXPECT_EQ(d.life, life) << i;
    EXPECT_EQ(d.vel.x, std::cos(a) * speed) << i;
    EXPECT_EQ(d.vel.y, std::sin(a) * speed) << i;
    EXPECT_EQ(d.pos, vq::vec2(200.0f, 300.0f));
    EXPECT_EQ(d.colour, 0xFF690C7Au);
    const float step = vq::RandomRange(1.0f, 1.5f);
    EXPECT_GE(step, 1.0f);
    a += step;
  }
  EXPECT_EQ(vq::Random(), after);
  EXPECT_LE(p.particles[5].life, 0.0f);
}

// With two free slots two pieces are placed, yet all five speeds are drawn; the direction only
// advances after a placed piece.
TEST(ParticleSpawn, BurstWithTwoFreeSlotsPlacesTwoAndStillDrawsFiveSpeeds) {
  cParticles p;
  FillWithMarks(p);
  p.particles[10].life = 0.0f;
  p.particles[60].life = -0.5f;
  vq::SeedRandom(kSeed);
  p.SpawnBurst(vq::vec2(1.0f, 2.0f), 0xFF000000u);
  const vq::u32 after = vq::Random();

  vq::SeedRandom(kSeed);
  const float a = vq::RandomRange(-kPi, kPi);
  const float speed1 = vq::RandomRange(10.0f, 200.0f);
  const float life1 = vq::RandomRange(0.2f, 0.7f);
  const float step1 = vq::RandomRange(1.0f, 1.5f);
  const float speed2 = vq::RandomRange(10.0f, 200.0f);
  const float life2 = vq::RandomRange(0.2f, 0.7f);
  vq::RandomRange(1.0f, 1.5f);
  for (int i = 0; i < 3; ++i) vq::RandomRange(10.0f, 200.0f);
  EXPECT_EQ(vq::Random(), after);

  EXPECT_EQ(p.particles[10].kind, PARTICLE_DEBRIS);
  EXPECT_EQ(p.particles[10].life, life1);
  EXPECT_EQ(p.particles[10].vel, vq::vec2(std::cos(a) * speed1, std::sin(a) * speed1));
  EXPECT_EQ(p.particles[60].kind, PARTICLE_DEBRIS);
  EXPECT_EQ(p.particles[60].life, life2);
  const float a2 = a + step1;
  EXPECT_EQ(p.particles[60].vel, vq::vec2(std::cos(a2) * speed2, std::sin(a2) * speed2));
  for (int i = 0; i < cParticles::kCount; ++i) {
    if (i != 10 && i != 60) {
      EXPECT_EQ(p.particles[i].kind, PARTICLE_WARNING_MARK) << i;
    }
  }
}

// A full pool drops every particle: bubbles draw nothing, bursts and stars only their first angle
// and their speeds.
TEST(ParticleSpawn, AFullPoolDropsEverySpawn) {
  struct {
    const char* what;
    void (*spawn)(cParticles&);
    int draws;
  } const cases[] = {
      {"bubble", [](cParticles& p) { p.SpawnBubble(vq::vec2(1, 1), 0xFFFFFFFFu); }, 0},
      {"mark", [](cParticles& p) { p.SpawnWarningMark(vq::vec2(1, 1)); }, 0},
      {"burst", [](cParticles& p) { p.SpawnBurst(vq::vec2(1, 1), 0xFFFFFFFFu); }, 1 + 5},
      {"stars", [](cParticles& p) { p.SpawnStars(vq::vec2(1, 1)); }, 1 + 10},
  };
  for (const auto& c : cases) {
    cParticles p;
    FillWithMarks(p);
    vq::SeedRandom(kSeed);
    c.spawn(p);
    const vq::u32 after = vq::Random();
    EXPECT_EQ(after, NextAfter(kSeed, c.draws)) << c.what;
    for (int i = 0; i < cParticles::kCount; ++i) {
      EXPECT_EQ(p.particles[i].kind, PARTICLE_WARNING_MARK) << c.what;
      EXPECT_EQ(p.particles[i].life, 3.0f) << c.what;
      EXPECT_EQ(p.particles[i].pos, vq::vec2(static_cast<float>(i), 0.0f)) << c.what;
    }
  }
}

TEST(ParticleSpawn, StarsDrawSpeedLifeColourAngleAndStepPerStar) {
  cParticles p;
  p.Reset();
  vq::SeedRandom(kSeed);
  p.SpawnStars(vq::vec2(300.0f, 350.0f));
  const vq::u32 after = vq::Random();

  vq::SeedRandom(kSeed);
  float a = vq::RandomRange(-kPi, kPi);
  for (int i = 0; i < 10; ++i) {
    const float speed = vq::RandomRange(10.0f, 100.0f);
    const float life = vq::RandomRange(0.2f, 0.7f);
    const float t = vq::RandomRange(0.0f, 1.0f);
    const vq::sColor colour = vq::Lerp(t, vq::sColorF(0xFF940606u), vq::sColorF(0xFFDB0000u)).ToColor();
    const float angle = vq::RandomRange(0.0f, kPi);
    const sParticle& s = p.particles[i];
    EXPECT_EQ(s.kind, PARTICLE_STAR) << i;
    EXPECT_EQ(s.life, life) << i;
    EXPECT_EQ(s.vel, vq::vec2(std::cos(a) * speed, std::sin(a) * speed)) << i;
    EXPECT_EQ(s.colour, colour) << i;
    EXPECT_EQ(s.angle, angle) << i;
    EXPECT_EQ(s.pos, vq::vec2(300.0f, 350.0f));
    // A red between the two ends.
    const vq::u32 r = (s.colour >> 16) & 0xFFu, g = (s.colour >> 8) & 0xFFu;
    EXPECT_GE(r, 0x94u);
    EXPECT_LE(r, 0xDBu);
    EXPECT_LE(g, 0x06u);
    EXPECT_EQ(AlphaOf(s.colour), 0xFFu);
    a += vq::RandomRange(1.0f, 1.5f);
  }
  EXPECT_EQ(vq::Random(), after);
  EXPECT_LE(p.particles[10].life, 0.0f);
}

TEST(ParticleSpawn, ASpawnTakesTheLowestFreeSlot) {
  cParticles p;
  p.Reset();
  for (int i = 0; i < 4; ++i) p.SpawnWarningMark(vq::vec2(static_cast<float>(i), 0.0f));
  p.Update(0.0f);
  p.particles[1].life = 0.0f;
  p.particles[3].life = 0.0f;
  p.SpawnWarningMark(vq::vec2(77.0f, 0.0f));
  EXPECT_EQ(p.particles[1].pos.x, 77.0f);
  EXPECT_LE(p.particles[3].life, 0.0f);
  p.Reset();
  for (const sParticle& s : p.particles) EXPECT_EQ(s.life, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Motion

TEST(ParticleUpdate, KindsMoveBounceAndWrap) {
  struct {
    const char* what;
    vq::i32 kind;
    vq::vec2 pos, vel;
    float dt;
    vq::vec2 pos1, vel1;
  } const cases[] = {
      {"debris falls", PARTICLE_DEBRIS, {100, 100}, {10, 0}, 0.5f, {105, 150}, {10, 100}},
      {"debris bounces", PARTICLE_DEBRIS, {100, 390}, {20, 40}, 0.25f, {105, 397}, {20 * 0.7f, -45}},
      {"debris at 397 rests", PARTICLE_DEBRIS, {10, 397}, {8, 0}, 0.0f, {10, 397}, {8, 0}},
      {"debris past 397", PARTICLE_DEBRIS, {10, 397.5f}, {8, 6}, 0.0f, {10, 397}, {8 * 0.7f, -3}},
      {"star falls", PARTICLE_STAR, {100, 100}, {10, 0}, 0.5f, {105, 150}, {10, 100}},
      {"star bounces", PARTICLE_STAR, {100, 390}, {20, 40}, 0.25f, {105, 397}, {20 * 0.7f, -45}},
      {"mark stays", PARTICLE_WARNING_MARK, {50, 60}, {30, 40}, 0.5f, {50, 60}, {30, 40}},
      // A bubble passes the ground; with dt 0 only the wrap acts.
      {"bubble below the ground", PARTICLE_BUBBLE, {100, 420}, {0, 0}, 0.0f, {100, 420}, {0, 0}},
      {"bubble at 644", PARTICLE_BUBBLE, {644, 50}, {0, 0}, 0.0f, {1, 50}, {0, 0}},
      {"bubble short of 644", PARTICLE_BUBBLE, {643.5f, 50}, {0, 0}, 0.0f, {643.5f, 50}, {0, 0}},
      {"bubble at -4", PARTICLE_BUBBLE, {-4, 50}, {0, 0}, 0.0f, {643, 50}, {0, 0}},
      {"bubble short of -4", PARTICLE_BUBBLE, {-3.5f, 50}, {0, 0}, 0.0f, {-3.5f, 50}, {0, 0}},
      {"bubble far right", PARTICLE_BUBBLE, {700, 50}, {0, 0}, 0.0f, {57, 50}, {0, 0}},
  };
  for (const auto& c : cases) {
    cParticles p;
    p.Reset();
    sParticle& s = p.particles[0];
    s.kind = c.kind;
    s.pos = c.pos;
    s.vel = c.vel;
    s.life = 0.6f;
    s.angle = 0.0f;
    p.Update(c.dt);
    EXPECT_EQ(s.pos, c.pos1) << c.what << ": " << s.pos.x << "," << s.pos.y;
    EXPECT_EQ(s.vel, c.vel1) << c.what << ": " << s.vel.x << "," << s.vel.y;
    EXPECT_EQ(s.life, 0.6f - c.dt) << c.what;
  }
}

// Bubbles rise ever faster and sway with a phase that runs with their remaining life; stars turn a
// quarter turn per second.
TEST(ParticleUpdate, BubblesRiseAndSwayStarsTurn) {
  cParticles p;
  p.Reset();
  sParticle& b = p.particles[0];
  b.kind = PARTICLE_BUBBLE;
  b.pos = vq::vec2(100, 420);
  b.vel = vq::vec2(0, -20);
  b.life = 1.0f;
  b.angle = 0.25f;  // (0.25 + 1) turns: the sway pushes right at full strength
  sParticle& s = p.particles[1];
  s.kind = PARTICLE_STAR;
  s.pos = vq::vec2(10, 10);
  s.life = 0.5f;
  s.angle = 1.0f;
  p.Update(0.1f);
  EXPECT_FLOAT_EQ(b.vel.y, -30.0f);
  EXPECT_NEAR(b.vel.x, 20.0f, 1e-4f);
  EXPECT_NEAR(b.pos.x, 102.0f, 1e-4f);
  EXPECT_FLOAT_EQ(b.pos.y, 417.0f);
  EXPECT_FLOAT_EQ(s.angle, 1.0f + 0.15707964f);

  b.angle = 0.85f;  // phase (0.85 + 0.9) turns: three quarters, the sway pushes left
  p.Update(0.1f);
  EXPECT_NEAR(b.vel.x, 20.0f - 20.0f, 1e-3f);
}

TEST(ParticleUpdate, LifeRunsOutToZeroAndFreesTheSlot) {
  cParticles p;
  p.Reset();
  p.SpawnWarningMark(vq::vec2(5, 5));
  p.Update(1.5f);
  EXPECT_EQ(p.particles[0].life, 1.5f);
  p.Update(1.25f);
  EXPECT_EQ(p.particles[0].life, 0.25f);  // a mark lives exactly three seconds
  p.Update(0.25f);
  EXPECT_EQ(p.particles[0].life, 0.0f);

  p.SpawnBubble(vq::vec2(5, 5), 0xFFFFFFFFu);
  p.Update(5.0f);
  EXPECT_EQ(p.particles[0].life, 0.0f);  // not below: a long frame leaves the slot at zero
  // A free slot is not moved any more.
  const vq::vec2 at = p.particles[0].pos;
  p.Update(0.5f);
  EXPECT_EQ(p.particles[0].pos, at);
  EXPECT_EQ(p.particles[0].life, 0.0f);
}

TEST(AngleBetween, TurnsTheSecondVectorOntoTheFirst) {
  struct {
    vq::vec2 a, b;
    float angle;
  } const cases[] = {
      {{0, 1}, {0, 1}, 0.0f},  // a piece falling straight down is drawn upright
      {{0, 50}, {0, 1}, 0.0f},
      {{1, 0}, {0, 1}, -kPi / 2},
      {{-3, 0}, {0, 1}, kPi / 2},
      {{0, -2}, {0, 1}, -kPi},
      {{1, 1}, {1, 0}, kPi / 4},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(AngleBetween(c.a, c.b), c.angle) << c.a.x << "," << c.a.y;
}

// ---------------------------------------------------------------------------------------------
// Drawing through the real engine's layer, with the game's "fx" image

class ParticleDrawTest : public vqtest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_TRUE(engine.Start(folder));
    ASSERT_TRUE(vqtest::LoadGameData(engine));
    particles.Reset();
  }
  void TearDown() override {
    engine.Stop();
    StandInTest::TearDown();
  }

  sParticle& Put(int slot, vq::i32 kind, vq::vec2 pos, float life, vq::sColor colour) {
    sParticle& s = particles.particles[slot];
    s.kind = kind;
    s.pos = pos;
    s.life = life;
    s.colour = colour;
    return s;
  }

  // The vertices the pool writes into an op of order 5 with the "fx" image.
  std::vector<vq::sVertex> Drawn() {
    vq::cLayer* layer = engine.BeginFrame();
    layer->order = 5;
    layer->image = g_resources->GetImage("fx");
    layer->BeginOp();
    particles.Draw(layer);
    layer->EndOp();
    std::vector<vq::sVertex> v = vqtest::LayerVertices(layer);
    engine.EndFrame();
    return v;
  }

  vqtest::HeadlessEngine engine;
  cParticles particles;
};

struct Quad {
  const vq::sVertex* v;
  vq::vec2 Corner(int i) const { return vq::vec2(v[i].x, v[i].y); }
  float TopAngle() const { return std::atan2(v[1].y - v[0].y, v[1].x - v[0].x); }
  float TopLength() const { return std::hypot(v[1].x - v[0].x, v[1].y - v[0].y); }
  float SideLength() const { return std::hypot(v[3].x - v[0].x, v[3].y - v[0].y); }
};

float Wrapped(float angle) { return std::remainder(angle, 6.2831853f); }

TEST_F(ParticleDrawTest, DebrisAndStarsShrinkAndFadeInTheirLastHalfSecond) {
  Put(0, PARTICLE_DEBRIS, {100, 200}, 0.25f, 0xFF690C7Au).vel = vq::vec2(0, 50);  // straight down
  Put(1, PARTICLE_DEBRIS, {300, 200}, 0.6f, 0xFF000000u).vel = vq::vec2(50, 0);   // flying right
  Put(2, PARTICLE_STAR, {400, 100}, 0.1f, 0xFFDB0000u).angle = 0.7f;
  Put(5, PARTICLE_DEBRIS, {10, 10}, 0.0f, 0xFF000000u);  // free: not drawn
  const std::vector<vq::sVertex> v = Drawn();
  ASSERT_EQ(v.size(), 12u);

  // Upright at half size: the frame around its pivot (3, 7), scaled by 0.5, alpha sqrt(0.5).
  const float xs[4] = {98.5f, 102.5f, 102.5f, 98.5f}, ys[4] = {196.5f, 196.5f, 202.5f, 202.5f};
  const float us[4] = {0, 0.125f, 0.125f, 0}, vs[4] = {0, 0, 0.375f, 0.375f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, xs[i]) << i;
    EXPECT_EQ(v[i].y, ys[i]) << i;
    EXPECT_EQ(v[i].u, us[i]) << i;
    EXPECT_EQ(v[i].v, vs[i]) << i;
    EXPECT_EQ(v[i].colour, 0xB4690C7Au) << i;
  }
  // Full size and opaque with more than half a second left; its long side along the flight.
  const Quad right{&v[4]};
  EXPECT_NEAR(right.Corner(3).x - right.Corner(0).x, 12.0f, 1e-4f);
  EXPECT_NEAR(right.Corner(3).y - right.Corner(0).y, 0.0f, 1e-4f);
  EXPECT_EQ(v[4].colour, 0xFF000000u);
  // A star turned by its angle, at a fifth of its size, alpha sqrt(0.2).
  const Quad star{&v[8]};
  EXPECT_NEAR(star.TopAngle(), 0.7f, 1e-4f);
  EXPECT_NEAR(star.TopLength(), 12.0f * 0.2f, 1e-4f);
  EXPECT_EQ(v[8].colour, 0x72DB0000u);
  EXPECT_NEAR(v[8].u, 1.0f / 64.0f, 1e-7f);
  EXPECT_NEAR(v[8].v, 19.0f / 32.0f, 1e-7f);
}

TEST_F(ParticleDrawTest, BubblesScaleBySizeAndFadeInTheirLastSecond) {
  Put(0, PARTICLE_BUBBLE, {100, 100}, 0.64f, 0xFF690C7Au).size = 1.25f;
  Put(1, PARTICLE_BUBBLE, {200, 100}, 1.2f, 0x66999999u).size = 0.5f;
  const std::vector<vq::sVertex> v = Drawn();
  ASSERT_EQ(v.size(), 8u);
  // Scale 1.25 x 0.64 = 0.8 around the pivot (4, 4); alpha sqrt(0.64) = 0.8.
  EXPECT_FLOAT_EQ(v[0].x, 96.8f);
  EXPECT_FLOAT_EQ(v[0].y, 96.8f);
  EXPECT_FLOAT_EQ(v[2].x, 103.2f);
  EXPECT_FLOAT_EQ(v[2].y, 103.2f);
  EXPECT_EQ(v[0].colour, 0xCC690C7Au);
  EXPECT_EQ(v[0].u, 0.25f);
  EXPECT_EQ(v[0].v, 22.0f / 32.0f);
  EXPECT_EQ(v[2].u, 0.375f);
  EXPECT_EQ(v[2].v, 30.0f / 32.0f);
  // More than a second left: its own size, its own alpha.
  EXPECT_EQ(v[4].x, 198.0f);
  EXPECT_EQ(v[6].x, 202.0f);
  EXPECT_EQ(v[4].colour, 0x66999999u);
}

// Three copies: the mark and two larger, fainter ghosts trailing 0.2 and 0.4 radians behind.
TEST_F(ParticleDrawTest, WarningMarkTurnsShrinksAndTrailsTwoGhosts) {
  struct {
    float life;
    vq::u32 alphas[3];
  } const cases[] = {
      {3.0f, {0, 0, 0}},        // just placed: fading in from nothing
      {2.5f, {180, 119, 39}},   // half faded in: sqrt(0.5), then x 0.66, then x 0.33
      {1.0f, {255, 168, 56}},
  };
  for (const auto& c : cases) {
    particles.Reset();
    Put(0, PARTICLE_WARNING_MARK, {320, 300}, c.life, 0xFF000000u);
    const std::vector<vq::sVertex> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    const float s = std::cos((1.0f - c.life / 3.0f) * 1.57079637f);
    const float t = (3.0f - c.life) * 25.132741928100586f;
    const float turns[3] = {t, t - 0.2f, t - 0.4f};
    const float scales[3] = {s, 1.1f * s, 1.2f * s};
    for (int k = 0; k < 3; ++k) {
      const Quad q{&v[4 * k]};
      EXPECT_EQ(AlphaOf(v[4 * k].colour), c.alphas[k]) << c.life << " copy " << k;
      EXPECT_EQ(v[4 * k].colour & 0xFFFFFFu, 0u);
      EXPECT_NEAR(Wrapped(q.TopAngle() - turns[k]), 0.0f, 1e-3f) << c.life << " copy " << k;
      EXPECT_NEAR(q.TopLength(), 36.0f * scales[k], 1e-3f) << c.life << " copy " << k;
      EXPECT_NEAR(q.SideLength(), 32.0f * scales[k], 1e-3f);
      // Turned about its pivot (15, 13), which stays on the mark's position.
      EXPECT_NEAR(std::hypot(v[4 * k].x - 320.0f, v[4 * k].y - 300.0f), std::hypot(15.0f, 13.0f) * scales[k], 1e-3f);
    }
  }
  // At the end of its three seconds it has shrunk to nothing.
  particles.Reset();
  Put(0, PARTICLE_WARNING_MARK, {320, 300}, 0.001f, 0xFF000000u);
  const std::vector<vq::sVertex> v = Drawn();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_LT(Quad{&v[0]}.TopLength(), 0.05f);
}

// One particle of each kind, large enough to see, through the rasteriser.
TEST_F(ParticleDrawTest, OneOfEachKindMatchesTheGoldenFrame) {
  Put(0, PARTICLE_DEBRIS, {16, 30}, 0.6f, 0xFF000000u).vel = vq::vec2(0, 1);
  Put(1, PARTICLE_BUBBLE, {44, 30}, 1.2f, 0xFF690C7Au).size = 1.5f;
  Put(2, PARTICLE_WARNING_MARK, {80, 28}, 2.0f, 0xFF000000u);
  Put(3, PARTICLE_STAR, {128, 30}, 0.6f, 0xFFDB0000u).angle = 0.3f;
  const vq::sColor sky = 0xFFDDEEF8u;
  const plat::d3d8test::Frame frame = engine.Render(
      [&](vq::cLayer* layer) {
        layer->order = 5;
        layer->image = g_resources->GetImage("fx");
        layer->BeginOp();
        particles.Draw(layer);
        layer->EndOp();
      },
      sky);
  ASSERT_EQ(frame.width, 640);
  for (int y = 0; y < frame.height; ++y)
    for (int x = y < 64 ? 160 : 0; x < frame.width; ++x) ASSERT_EQ(frame.At(x, y), sky) << x << "," << y;
  // Each particle covers its own position.
  for (int x : {16, 44, 128}) EXPECT_NE(frame.At(x, 30), sky) << x;
  const plat::d3d8test::Frame crop = vqtest::Crop(frame, 0, 0, 160, 64);
  EXPECT_TRUE(vqtest::MatchesGolden(crop, std::filesystem::path(VQ_TEST_DATA_DIR) / "particles_frame.argb",
                                    folder / "particles_frame.png"));
}

}  // namespace
