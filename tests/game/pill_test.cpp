// One field item on its own: placing on whole pixels, growing in and shrinking away, a skull's birth
// wait, chase and attack countdown, a power pill's face clock against the seeded generator, and the
// quads every kind and face writes through the engine, with one golden frame of the three kinds.
#include "pill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "support/fixture.h"
#include "support/game_data.h"
#include "support/golden.h"

namespace {

constexpr unsigned kSeed = 20240917u;

// A slot as the field's Reset leaves it.
cPill ClearedPill() {
  cPill p{};
  p.Clear();
  return p;
}

// A pill of `kind` placed at `pos` and grown to full size.
cPill AlivePill(ePillKind kind, const vq::vec2& pos, int colourType = 0) {
  cPill p = ClearedPill();
  if (kind == PILL_POWER) p.InitPowerPill(pos, colourType);
  if (kind == PILL_SKULL) {
    p.InitSkull(pos);
    p.Update(3.0f);  // the birth delay runs out
  }
  if (kind == PILL_SLEEP) p.InitSleepPill(pos);
  p.Update(0.1f);
  EXPECT_EQ(p.state, PILL_ALIVE);
  return p;
}

TEST(PillTest, PlacesEveryKindOnTheNearestWholePixels) {
  struct Case {
    vq::vec2 pos;
    vq::vec2 placed;
  } cases[] = {
      {{100.4f, 50.6f}, {100, 51}},
      {{20.5f, 61.5f}, {20, 62}},  // halves go to the even neighbour
      {{619.99f, 349.49f}, {620, 349}},
      {{-0.4f, 0.0f}, {0, 0}},
  };
  for (const Case& c : cases) {
    vq::SeedRandom(kSeed);
    cPill power = ClearedPill(), skull = ClearedPill(), sleep = ClearedPill();
    power.InitPowerPill(c.pos, 1);
    skull.InitSkull(c.pos);
    sleep.InitSleepPill(c.pos);
    for (const cPill* p : {&power, &skull, &sleep}) {
      EXPECT_EQ(p->position, c.placed) << c.pos.x << "," << c.pos.y << " kind " << p->kind;
      EXPECT_EQ(p->state, PILL_APPEARING);
      EXPECT_EQ(p->scale, 0.0f);
      EXPECT_EQ(p->radius, 10.0f);
      EXPECT_EQ(p->GetRadius(), 0.0f);
    }
    EXPECT_EQ(power.kind, PILL_POWER);
    EXPECT_EQ(skull.kind, PILL_SKULL);
    EXPECT_EQ(sleep.kind, PILL_SLEEP);
  }
}

TEST(PillTest, InitSetsTheKindsOwnFields) {
  const float effect[3] = {0.02f, 0.07f, 0.15f};
  for (int c = 0; c < 3; ++c) {
    cPill p = ClearedPill();
    p.InitPowerPill(vq::vec2(300, 200), c);
    EXPECT_EQ(p.colourType, c);
    EXPECT_EQ(p.effect, effect[c]);
  }
  cPill skull = ClearedPill();
  skull.attacking = true;
  skull.InitSkull(vq::vec2(300, 200));
  EXPECT_EQ(skull.effect, 0.2f);
  EXPECT_EQ(skull.birthDelay, 3.0f);
  EXPECT_FALSE(skull.attacking);
}

// The first face pause is the colour's random pause plus one second, one draw each.
TEST(PillTest, FirstFaceWaitIsTheColoursPausePlusOneSecond) {
  const float lo[3] = {3.0f, 1.5f, 0.5f};
  const float hi[3] = {5.0f, 2.5f, 1.5f};
  for (int c = 0; c < 3; ++c) {
    vq::SeedRandom(kSeed + c);
    const float expected = vq::RandomRange(lo[c], hi[c]) + 1.0f;
    const vq::u32 next = vq::Random();
    vq::SeedRandom(kSeed + c);
    cPill p = ClearedPill();
    p.InitPowerPill(vq::vec2(300, 200), c);
    EXPECT_EQ(p.faceWait, expected) << c;
    EXPECT_EQ(vq::Random(), next) << "one draw only, colour type " << c;
  }
  // Skulls and sleep pills draw nothing.
  vq::SeedRandom(kSeed);
  const vq::u32 first = vq::Random();
  vq::SeedRandom(kSeed);
  cPill skull = ClearedPill(), sleep = ClearedPill();
  skull.InitSkull(vq::vec2(1, 1));
  sleep.InitSleepPill(vq::vec2(1, 1));
  EXPECT_EQ(vq::Random(), first);
}

TEST(PillTest, GrowsInATenthOfASecond) {
  for (ePillKind kind : {PILL_POWER, PILL_SLEEP}) {
    cPill p = ClearedPill();
    if (kind == PILL_POWER) p.InitPowerPill(vq::vec2(100, 100), 0);
    else p.InitSleepPill(vq::vec2(100, 100));
    p.Update(0.05f);
    EXPECT_EQ(p.state, PILL_APPEARING);
    EXPECT_EQ(p.scale, 0.5f);
    EXPECT_EQ(p.GetRadius(), 5.0f);
    p.Update(0.05f);
    EXPECT_EQ(p.state, PILL_ALIVE);
    EXPECT_EQ(p.scale, 1.0f);
    EXPECT_EQ(p.GetRadius(), 10.0f);
  }
  // A long frame is done growing at once, and the scale stops at 1.
  cPill p = ClearedPill();
  p.InitSleepPill(vq::vec2(100, 100));
  p.Update(0.15f);
  EXPECT_EQ(p.state, PILL_ALIVE);
  EXPECT_EQ(p.scale, 1.0f);
}

// The frame in which the delay runs out does not grow yet; the following one does.
TEST(PillTest, SkullWaitsOutItsBirthDelayAtScaleZero) {
  cPill p = ClearedPill();
  p.InitSkull(vq::vec2(200, 300));
  for (int frame = 0; frame < 12; ++frame) {
    p.Update(0.25f);
    EXPECT_EQ(p.state, PILL_APPEARING);
    EXPECT_EQ(p.scale, 0.0f) << frame;
  }
  EXPECT_EQ(p.birthDelay, 0.0f);
  p.Update(0.05f);
  EXPECT_EQ(p.scale, 0.5f);
  p.Update(0.05f);
  EXPECT_EQ(p.state, PILL_ALIVE);

  // Overshooting the delay does not carry the rest of the frame into growing.
  cPill q = ClearedPill();
  q.InitSkull(vq::vec2(200, 300));
  q.Update(2.9f);
  q.Update(0.3f);
  EXPECT_LE(q.birthDelay, 0.0f);
  EXPECT_EQ(q.scale, 0.0f);
}

// A power pill's birth delay field is whatever the slot held; only skulls wait.
TEST(PillTest, OnlySkullsWaitForABirth) {
  cPill p = ClearedPill();
  p.InitSkull(vq::vec2(200, 300));  // leaves birthDelay 3 in the slot
  p.Kill();
  p.Update(0.1f);
  ASSERT_EQ(p.state, PILL_FREE);
  p.InitSleepPill(vq::vec2(200, 300));
  p.Update(0.1f);
  EXPECT_EQ(p.state, PILL_ALIVE);
}

TEST(PillTest, KillShrinksTheItemAwayAndFreesTheSlot) {
  cPill p = AlivePill(PILL_SKULL, vq::vec2(100, 100));
  p.attacking = true;
  p.Kill();
  EXPECT_EQ(p.state, PILL_VANISHING);
  EXPECT_FALSE(p.attacking);
  EXPECT_EQ(p.GetRadius(), 10.0f);  // still scale 1
  p.Update(0.05f);
  EXPECT_EQ(p.state, PILL_VANISHING);
  EXPECT_EQ(p.scale, 0.5f);
  EXPECT_EQ(p.GetRadius(), 5.0f);
  p.Update(0.05f);
  EXPECT_EQ(p.state, PILL_FREE);
  // A free slot is left alone.
  const vq::vec2 before = p.position;
  p.Update(1.0f);
  EXPECT_EQ(p.state, PILL_FREE);
  EXPECT_EQ(p.position, before);
}

TEST(PillTest, ClearFreesTheSlotAndStopsTheFaceAndTheAttack) {
  cPill p = AlivePill(PILL_SKULL, vq::vec2(100, 100));
  p.attacking = true;
  p.faceTimer = 2.0f;
  p.faceWait = 4.0f;
  p.Clear();
  EXPECT_EQ(p.state, PILL_FREE);
  EXPECT_FALSE(p.attacking);
  EXPECT_EQ(p.faceTimer, 0.0f);
  EXPECT_EQ(p.faceWait, 0.0f);
}

// The attack countdown: a timer landing exactly on 0 keeps the attack one more frame.
TEST(PillTest, AttackEndsWhenTheTimerGoesBelowZero) {
  struct Case {
    float timer, dt;
    bool attacking;
    float after;
  } cases[] = {
      {3.0f, 0.5f, true, 2.5f},
      {0.5f, 0.5f, true, 0.0f},
      {0.0f, 0.5f, false, 0.0f},
      {0.25f, 0.5f, false, 0.0f},
  };
  for (const Case& c : cases) {
    cPill p = AlivePill(PILL_SKULL, vq::vec2(100, 100));
    p.attacking = true;
    p.attackTimer = c.timer;
    EXPECT_EQ(p.UpdateAttack(c.dt), c.attacking) << c.timer << " - " << c.dt;
    EXPECT_EQ(p.attacking, c.attacking);
    EXPECT_EQ(p.attackTimer, c.after);
  }
}

TEST(PillTest, AttackingSkullMovesTwentyPixelsASecondTowardItsTarget) {
  cPill p = AlivePill(PILL_SKULL, vq::vec2(100, 100));
  p.attacking = true;
  p.target = vq::vec2(100, 0);
  p.Update(0.5f);
  EXPECT_EQ(p.position, vq::vec2(100, 90));
  p.target = vq::vec2(400, 90);
  p.Update(0.25f);
  EXPECT_EQ(p.position, vq::vec2(105, 90));

  // Off the axes it leaves the whole pixels, keeping the pace.
  p.target = vq::vec2(105 + 300, 90 + 400);  // a 3-4-5 direction
  p.Update(0.5f);
  EXPECT_NEAR(p.position.x, 111.0f, 1e-4f);
  EXPECT_NEAR(p.position.y, 98.0f, 1e-4f);

  // Without an attack, and before its birth, a skull stays where it is.
  cPill idle = AlivePill(PILL_SKULL, vq::vec2(100, 100));
  idle.target = vq::vec2(0, 0);
  idle.Update(1.0f);
  EXPECT_EQ(idle.position, vq::vec2(100, 100));
  cPill unborn = ClearedPill();
  unborn.InitSkull(vq::vec2(100, 100));
  unborn.attacking = true;
  unborn.target = vq::vec2(0, 0);
  unborn.Update(1.0f);
  EXPECT_EQ(unborn.position, vq::vec2(100, 100));
}

// A skull that has reached its target stands still instead of turning its position into NaNs.
TEST(PillTest, SkullAtItsTargetStaysPut) {
  cPill p = AlivePill(PILL_SKULL, vq::vec2(100, 100));
  p.attacking = true;
  p.target = p.position;
  p.Update(0.5f);
  EXPECT_EQ(p.position, vq::vec2(100, 100));
  EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
}

// The expected face draws of one animation start, taken from the generator as SetFaceAnim takes them.
struct FaceDraw {
  ePillFace mode;
  float turns;
};
FaceDraw DrawFaceStart() {
  FaceDraw d{static_cast<ePillFace>(vq::RandomInt(2)), 0.0f};
  if (d.mode == FACE_SPIN) {
    d.turns = static_cast<float>(vq::RandomInt(2) + 1);
    if (vq::RandomInt(1) == 1) d.turns = -d.turns;
  }
  return d;
}

// The face clock of an alive pill: the first pause, a 3-second animation, then the colour's pause.
TEST(PillTest, FaceClockRunsPausesAndAnimationsFromTheGenerator) {
  for (unsigned seed = kSeed; seed < kSeed + 12; ++seed) {
    vq::SeedRandom(seed);
    const float firstWait = vq::RandomRange(1.5f, 2.5f) + 1.0f;
    const FaceDraw first = DrawFaceStart();
    const float secondWait = vq::RandomRange(1.5f, 2.5f);

    vq::SeedRandom(seed);
    cPill p = AlivePill(PILL_POWER, vq::vec2(300, 200), 1);
    ASSERT_EQ(p.faceWait, firstWait);
    // 0.25 s steps until the pause is over; the animation starts in the step that takes it to 0 or below.
    float wait = firstWait;
    while (wait - 0.25f > 0.0f) {
      wait -= 0.25f;
      p.Update(0.25f);
      ASSERT_EQ(p.faceTimer, 0.0f);
      ASSERT_EQ(p.faceWait, wait);
    }
    p.Update(0.25f);
    ASSERT_EQ(p.faceTimer, 3.0f) << seed;
    EXPECT_EQ(p.faceAnim, first.mode);
    if (first.mode == FACE_SPIN) {
      EXPECT_EQ(p.spinTurns, first.turns);
    }
    // 3 s in 0.4 s steps: seven leave 0.2 s, the eighth ends the animation and draws the next pause.
    for (int i = 0; i < 7; ++i) p.Update(0.4f);
    EXPECT_GT(p.faceTimer, 0.0f);
    p.Update(0.4f);
    EXPECT_EQ(p.faceTimer, 0.0f);
    EXPECT_EQ(p.faceWait, secondWait) << seed;
  }
}

TEST(PillTest, SpinTurnsCoverOneToThreeTurnsBothWays) {
  bool seen[7] = {};
  for (unsigned seed = 1; seed < 400; ++seed) {
    vq::SeedRandom(seed);
    cPill p = AlivePill(PILL_POWER, vq::vec2(300, 200), 2);
    p.Update(p.faceWait);
    ASSERT_EQ(p.faceTimer, 3.0f);
    if (p.faceAnim == FACE_SPIN) {
      ASSERT_TRUE(p.spinTurns == std::round(p.spinTurns) && std::fabs(p.spinTurns) >= 1 && std::fabs(p.spinTurns) <= 3)
          << p.spinTurns;
      seen[static_cast<int>(p.spinTurns) + 3] = true;
    }
  }
  for (int t : {-3, -2, -1, 1, 2, 3}) EXPECT_TRUE(seen[t + 3]) << t;
}

// While appearing the face clock stands; a pill in a slot whose last pill was eaten mid-animation
// starts with that animation's remaining time and runs it on once alive.
TEST(PillTest, NewPowerPillInheritsARunningFaceAnimation) {
  cPill p = AlivePill(PILL_POWER, vq::vec2(300, 200), 0);
  p.faceAnim = FACE_GRIN;
  p.faceTimer = 1.5f;
  p.Kill();
  p.Update(0.1f);
  ASSERT_EQ(p.state, PILL_FREE);

  vq::SeedRandom(kSeed);
  p.InitPowerPill(vq::vec2(100, 60), 0);
  EXPECT_EQ(p.faceAnim, FACE_GRIN);
  EXPECT_EQ(p.faceTimer, 1.5f);
  p.Update(0.05f);
  p.Update(0.05f);  // alive in this frame; the clock does not run yet
  ASSERT_EQ(p.state, PILL_ALIVE);
  EXPECT_EQ(p.faceTimer, 1.5f);
  p.Update(0.5f);
  EXPECT_EQ(p.faceTimer, 1.0f);
  EXPECT_EQ(p.faceAnim, FACE_GRIN);
}

// Sleep pills and skulls have no face clock: they draw nothing from the generator.
TEST(PillTest, OnlyPowerPillsRunAFaceClock) {
  cPill sleep = AlivePill(PILL_SLEEP, vq::vec2(300, 200));
  cPill skull = AlivePill(PILL_SKULL, vq::vec2(300, 200));
  vq::SeedRandom(kSeed);
  const vq::u32 first = vq::Random();
  vq::SeedRandom(kSeed);
  for (int i = 0; i < 100; ++i) {
    sleep.Update(0.1f);
    skull.Update(0.1f);
  }
  EXPECT_EQ(vq::Random(), first);
  EXPECT_EQ(sleep.faceTimer, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Drawing through the engine on a headless device, with the generated image "gubb"

class PillDrawTest : public vqtest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_TRUE(engine.Start(folder));
    ASSERT_TRUE(vqtest::LoadGameData(engine));
    gubb = g_resources->GetImage("gubb");
    ASSERT_EQ(static_cast<vq::cImage*>(gubb)->width, 128.0f);
  }
  void TearDown() override {
    engine.Stop();
    StandInTest::TearDown();
  }

  // The vertices `draw` writes into an op of order 7 with the image "gubb".
  std::vector<vq::sVertex> Written(const std::function<void(vq::iLayer*)>& draw) {
    std::vector<vq::sVertex> out;
    engine.Render([&](vq::cLayer* layer) {
      layer->order = 7;
      layer->image = gubb;
      layer->BeginOp();
      draw(layer);
      out.assign(layer->currentOp->vertexBegin, layer->currentOp->vertexEnd);
      layer->EndOp();
    });
    return out;
  }

  vqtest::HeadlessEngine engine;
  vq::iImage* gubb = nullptr;
};

// The quad PutQuad writes: (x0, y0), (x1, y0), (x1, y1), (x0, y1).
void ExpectQuad(const vq::sVertex* v, float x0, float y0, float x1, float y1, const char* what) {
  EXPECT_EQ(v[0].x, x0) << what;
  EXPECT_EQ(v[0].y, y0) << what;
  EXPECT_EQ(v[2].x, x1) << what;
  EXPECT_EQ(v[2].y, y1) << what;
}
// The quad's top-left texture coordinate in texels of the 128 x 64 image.
void ExpectTexel(const vq::sVertex* v, float tx, float ty, const char* what) {
  EXPECT_EQ(v[0].u * 128.0f, tx) << what;
  EXPECT_EQ(v[0].v * 64.0f, ty) << what;
}
vq::u32 Alpha(const vq::sVertex& v) { return v.colour.argb >> 24; }

TEST_F(PillDrawTest, SleepPillAndSkullAreOneQuadEach) {
  cPill sleep = AlivePill(PILL_SLEEP, vq::vec2(100, 100));
  cPill skull = AlivePill(PILL_SKULL, vq::vec2(300, 200));
  skull.position = vq::vec2(300.4f, 199.4f);  // an attacking skull off whole pixels
  const std::vector<vq::sVertex> v = Written([&](vq::iLayer* l) {
    sleep.Draw(l);
    skull.Draw(l);
  });
  ASSERT_EQ(v.size(), 8u);
  ExpectQuad(&v[0], 89, 289, 111, 311, "sleep pill");
  ExpectTexel(&v[0], 45, 42, "sleep pill");
  EXPECT_EQ(v[0].colour.argb, 0xFFFFFFFFu);
  ExpectQuad(&v[4], 289, 190, 311, 212, "skull on whole pixels (300, 201)");
  ExpectTexel(&v[4], 0, 42, "skull");
  EXPECT_EQ(v[4].colour.argb, 0xFFFFFFFFu);
}

TEST_F(PillDrawTest, UnbornSkullIsAZeroSizeQuadAtItsPlace) {
  cPill skull = ClearedPill();
  skull.InitSkull(vq::vec2(200, 150));
  skull.Update(1.0f);
  const std::vector<vq::sVertex> v = Written([&](vq::iLayer* l) { skull.Draw(l); });
  ASSERT_EQ(v.size(), 4u);
  for (const vq::sVertex& q : v) {
    EXPECT_EQ(q.x, 200.0f);
    EXPECT_EQ(q.y, 250.0f);
  }
}

// Body, eyes and mouth: the body tinted by colour type, the eyes one pixel toward the hero.
TEST_F(PillDrawTest, AlivePowerPillLooksAtItsTarget) {
  const vq::u32 tint[3] = {0xFFB1FBFCu, 0xFFFEE143u, 0xFFFD81F6u};
  struct Case {
    vq::vec2 target;
    float ox, oy;
  } cases[] = {{{400, 100}, 1, 0}, {{100, 300}, 0, -1}, {{100, -50}, 0, 1}, {{-200, 100}, -1, 0}};
  for (int c = 0; c < 3; ++c) {
    for (const Case& k : cases) {
      cPill p = AlivePill(PILL_POWER, vq::vec2(100, 100), c);
      p.target = k.target;
      const std::vector<vq::sVertex> v = Written([&](vq::iLayer* l) { p.Draw(l); });
      ASSERT_EQ(v.size(), 12u);
      ExpectQuad(&v[0], 89, 289, 111, 311, "body");
      ExpectTexel(&v[0], 23, 42, "body");
      EXPECT_EQ(v[0].colour.argb, tint[c]);
      ExpectQuad(&v[4], 95 + k.ox, 297 + k.oy, 105 + k.ox, 301 + k.oy, "eyes");
      ExpectTexel(&v[4], 107, 1, "eyes");
      ExpectQuad(&v[8], 96, 301, 104, 305, "mouth");
      ExpectTexel(&v[8], 70, 57, "mouth");
      EXPECT_EQ(v[4].colour.argb, 0xFFFFFFFFu);
      EXPECT_EQ(v[8].colour.argb, 0xFFFFFFFFu);
    }
  }
}

// Appearing and vanishing, body and face shrink together and the eyes stay centred.
TEST_F(PillDrawTest, GrowingAndVanishingPillsScaleBodyAndFaceWithoutLooking) {
  cPill growing = ClearedPill();
  growing.InitPowerPill(vq::vec2(100, 100), 0);
  growing.target = vq::vec2(400, 100);
  growing.Update(0.05f);
  cPill vanishing = AlivePill(PILL_POWER, vq::vec2(100, 100), 0);
  vanishing.target = vq::vec2(400, 100);
  vanishing.Kill();
  vanishing.Update(0.05f);
  for (cPill* p : {&growing, &vanishing}) {
    ASSERT_EQ(p->scale, 0.5f);
    const std::vector<vq::sVertex> v = Written([&](vq::iLayer* l) { p->Draw(l); });
    ASSERT_EQ(v.size(), 12u);
    ExpectQuad(&v[0], 94.5f, 294.5f, 105.5f, 305.5f, "half body");
    ExpectQuad(&v[4], 97.5f, 298.5f, 102.5f, 300.5f, "half eyes, centred");
    ExpectQuad(&v[8], 98, 300.5f, 102, 302.5f, "half mouth");
  }
}

// Each animation cross-fades: at 1.5 s left the neutral face is transparent and the animation's
// parts opaque; a quarter second after its start both are at half.
TEST_F(PillDrawTest, FaceAnimationsAddTheirPartsAndCrossFade) {
  struct Case {
    ePillFace mode;
    float timer;
    vq::u32 neutralAlpha, partAlpha;
    float partTexelX[2];
  } cases[] = {
      {FACE_SPIN, 1.5f, 0, 255, {113, 98}},      {FACE_SPIN, 2.75f, 128, 128, {113, 98}},
      {FACE_SURPRISE, 1.5f, 0, 255, {113, 98}},  {FACE_SURPRISE, 0.25f, 128, 128, {113, 98}},
      {FACE_GRIN, 1.5f, 0, 255, {107, 79}},      {FACE_GRIN, 2.75f, 128, 128, {107, 79}},
  };
  for (const Case& c : cases) {
    cPill p = AlivePill(PILL_POWER, vq::vec2(100, 100), 1);
    p.target = vq::vec2(400, 100);
    p.faceAnim = c.mode;
    p.faceTimer = c.timer;
    p.spinTurns = 2.0f;
    const std::vector<vq::sVertex> v = Written([&](vq::iLayer* l) { p.Draw(l); });
    ASSERT_EQ(v.size(), 20u) << c.mode;
    EXPECT_EQ(Alpha(v[0]), 255u) << "the body stays opaque";
    ExpectTexel(&v[4], 107, 1, "neutral eyes");
    ExpectTexel(&v[8], 70, 57, "neutral mouth");
    EXPECT_EQ(Alpha(v[4]), c.neutralAlpha) << c.mode << " at " << c.timer;
    EXPECT_EQ(Alpha(v[8]), c.neutralAlpha) << c.mode << " at " << c.timer;
    ExpectTexel(&v[12], c.partTexelX[0], c.mode == FACE_GRIN ? 1 : 57, "first part");
    ExpectTexel(&v[16], c.partTexelX[1], 57, "second part");
    EXPECT_EQ(Alpha(v[12]), c.partAlpha) << c.mode << " at " << c.timer;
    EXPECT_EQ(Alpha(v[16]), c.partAlpha) << c.mode << " at " << c.timer;
  }
}

// Two turns forward: at 1.5 s left the face has made one turn; at 2.25 s left half a turn, upside
// down, which puts the brows' top-left corner (-7, -5) at (+7, +5).
TEST_F(PillDrawTest, SpinTurnsTheWholeFace) {
  cPill p = AlivePill(PILL_POWER, vq::vec2(100, 100), 1);
  p.target = vq::vec2(400, 100);
  p.faceAnim = FACE_SPIN;
  p.spinTurns = 2.0f;
  p.faceTimer = 2.25f;
  std::vector<vq::sVertex> v = Written([&](vq::iLayer* l) { p.Draw(l); });
  ASSERT_EQ(v.size(), 20u);
  EXPECT_NEAR(v[12].x, 107.0f, 1e-4f);
  EXPECT_NEAR(v[12].y, 305.0f, 1e-4f);
  EXPECT_NEAR(v[4].x, 101.0f + 5.0f, 1e-4f) << "the eyes turn about the centre, after the look offset";
  EXPECT_NEAR(v[4].y, 300.0f + 3.0f, 1e-4f);
  // One turn the other way runs from a whole turn back to upright: at 2.25 s left it stands at three
  // quarters of a turn, which takes (-7, -5) to (-5, +7).
  p.spinTurns = -1.0f;
  v = Written([&](vq::iLayer* l) { p.Draw(l); });
  EXPECT_NEAR(v[12].x, 100.0f - 5.0f, 1e-4f);
  EXPECT_NEAR(v[12].y, 300.0f + 7.0f, 1e-4f);
}

// The surprised brows drop half a pixel for the first half of every second and come back.
TEST_F(PillDrawTest, SurpriseBrowsDropHalfAPixel) {
  struct Case {
    float timer, drop;
  } cases[] = {{2.25f, 0.5f}, {1.75f, 0.0f}, {1.25f, 0.5f}, {0.75f, 0.0f}};
  for (const Case& c : cases) {
    cPill p = AlivePill(PILL_POWER, vq::vec2(100, 100), 2);
    p.target = vq::vec2(400, 100);
    p.faceAnim = FACE_SURPRISE;
    p.faceTimer = c.timer;
    const std::vector<vq::sVertex> v = Written([&](vq::iLayer* l) { p.Draw(l); });
    ASSERT_EQ(v.size(), 20u);
    ExpectQuad(&v[12], 93, 295 + c.drop, 107, 299 + c.drop, "brows");
    ExpectQuad(&v[16], 94, 301, 106, 307, "open mouth");
  }
}

// The grin re-centres the eyes over the looking ones and widens the mouth, one pixel left of centre.
TEST_F(PillDrawTest, GrinRecentresTheEyes) {
  cPill p = AlivePill(PILL_POWER, vq::vec2(100, 100), 0);
  p.target = vq::vec2(400, 100);
  p.faceAnim = FACE_GRIN;
  p.faceTimer = 1.0f;
  const std::vector<vq::sVertex> v = Written([&](vq::iLayer* l) { p.Draw(l); });
  ASSERT_EQ(v.size(), 20u);
  ExpectQuad(&v[4], 96, 297, 106, 301, "looking eyes");
  ExpectQuad(&v[12], 95, 297, 105, 301, "centred eyes");
  ExpectQuad(&v[16], 91, 301, 107, 305, "wide mouth");
}

// One item of each kind through the rasteriser: a power pill of each colour type (one grinning), a
// sleep pill and a skull, over a sky blue.
TEST_F(PillDrawTest, ItemsMatchTheGoldenFrame) {
  const vq::sColor sky = 0xFF8FC8F0u;
  std::vector<cPill> items;
  for (int c = 0; c < 3; ++c) {
    items.push_back(AlivePill(PILL_POWER, vq::vec2(20 + 30 * c, 380), c));
    items.back().target = vq::vec2(20 + 30 * c + 100, 300);
  }
  items[2].faceAnim = FACE_GRIN;
  items[2].faceTimer = 1.5f;
  items.push_back(AlivePill(PILL_SLEEP, vq::vec2(110, 380)));
  items.push_back(AlivePill(PILL_SKULL, vq::vec2(140, 380)));

  const plat::d3d8test::Frame frame = engine.Render(
      [&](vq::cLayer* layer) {
        layer->order = 7;
        layer->image = gubb;
        layer->BeginOp();
        for (cPill& p : items) p.Draw(layer);
        layer->EndOp();
      },
      sky);
  ASSERT_EQ(frame.width, 640);

  // Each item covers its own centre; outside the crop nothing was drawn.
  const int cropW = 160, cropH = 40;
  for (const cPill& p : items) EXPECT_NE(frame.At(static_cast<int>(p.position.x), 20), sky) << p.position.x;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = y < cropH ? cropW : 0; x < frame.width; ++x) ASSERT_EQ(frame.At(x, y), sky) << x << "," << y;
  }
  EXPECT_TRUE(vqtest::MatchesGolden(vqtest::Crop(frame, 0, 0, cropW, cropH),
                                    std::filesystem::path(VQ_TEST_DATA_DIR) / "pill_frame.argb",
                                    folder / "pill_frame.png"));
}

}  // namespace
