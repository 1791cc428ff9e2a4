// The hero: movement frame by frame with its sounds and effects, the contacts with item circles, and
// the drawing through the real layer and rasteriser.
#include "hero.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "hud.h"
#include "particles.h"
#include "support/fixture.h"
#include "support/game_data.h"
#include "support/golden.h"
#include "support/headless.h"
#include "support/recording_sound.h"
#include "world.h"

namespace {

// Puts a hero into a chosen state, calls its key handlers, Update, contacts or Draw, and checks
// fields, sounds, bubbles, popups or vertices. HeroTest needs no device: it wires recording
// sounds, a particle pool and a hud to the hero by hand. HeroDrawTest starts the headless engine
// and loads the real image. Expected random values come from a replay: the test makes the hero's
// draws in the same order, reseeds with kSeed, then runs the hero. Changing the order or number of
// draws in the hero therefore breaks the replays. Table tests call SetUp again for each row.
constexpr vq::u32 kSeed = 20260u;

// The screen centre, 320, gives 0 and the edges 0 and 640 give -1 and 1. Nothing is clamped,
// because the hero passes its pan on unclamped too.
float PanOf(float x) { return (x - 320.0f) / 320.0f; }

// A recording sound that also notes its name in a journal shared by all the hero's sounds, so that
// the order of plays across sounds can be checked.
class NamedSound : public vqtest::RecordingSound {
 public:
  // Only the pointer is kept, so the journal must outlive the sound.
  NamedSound(const char* n, std::vector<std::string>* j) : name(n), journal(j) {}
  void Play() override {
    // The base call keeps this sound's own list, with later pan, pitch and volume calls, while the
    // journal notes plays alone. Tests use the first for the arguments and the second for the
    // order between sounds.
    RecordingSound::Play();
    journal->push_back(name);
  }
  std::string name;
  std::vector<std::string>* journal;
};

// The pool's own draws for one bubble, taken so that a replay stays in step with the hero.
void SkipBubbleDraws() {
  // Five matches the draws the pool makes for one bubble. If that number changes there, the
  // replays that use this drift after their first bubble.
  for (int i = 0; i < 5; ++i) vq::Random();
}

// Live bubbles come in slot order, which after a pool Reset is also the order of spawning, so
// tests may match them by index. The pointers lead into the pool itself and show whatever it holds
// later.
std::vector<const sParticle*> Bubbles(const cParticles& pool) {
  std::vector<const sParticle*> out;
  for (const sParticle& p : pool.particles)
    if (p.life > 0.0f && p.kind == PARTICLE_BUBBLE) out.push_back(&p);
  return out;
}

std::vector<const sPopup*> Popups(const cHud& hud) {
  std::vector<const sPopup*> out;
  // A popup counts while its timer is above 0; used-up slots are skipped and the rest keep their
  // slot order.
  for (const sPopup& p : hud.popups)
    if (p.timer > 0.0f) out.push_back(&p);
  return out;
}

class HeroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A new object is needed because Reset alone carries streaks, sound toggles, facing and jump
    // state over from the row before.
    hero = cHero();
    hero.particles = &particles;
    hero.hud = &hud;
    hero.stepSound1 = &step1;
    hero.stepSound2 = &step2;
    hero.jumpSound = &jump;
    hero.landSound = &land;
    hero.wingSound1 = &wing1;
    hero.wingSound2 = &wing2;
    hero.awakeSound = &awake;
    hero.sleepSound = &sleep;
    hero.Reset();
    particles.Reset();
    hud.Reset();
    played.clear();
    for (NamedSound* s : {&step1, &step2, &jump, &land, &wing1, &wing2, &awake, &sleep}) s->Clear();
    // Seeding comes last, so nothing done during set-up can shift the draws that a test replays.
    vq::SeedRandom(kSeed);
  }

  // An appeared hero standing awake at x.
  void Stand(float x, bool left = true) {
    // Setting the flag directly avoids the first key press, which would place the hero at random,
    // play the awake sound and use up random draws.
    hero.appeared = true;
    hero.position = vq::vec2(x, 20.0f);
    hero.facingLeft = left;
  }

  // An appeared hero in the air; gravity factor 0 keeps its speed.
  void Fly(float x, float y, float speed, float gravity = 1.0f, bool left = true) {
    // Stand goes first because it puts the hero on the ground at y = 20; the height is overwritten
    // afterwards.
    Stand(x, left);
    hero.position.y = y;
    hero.inAir = true;
    hero.verticalSpeed = speed;
    hero.gravityFactor = gravity;
  }

  void Run(int frames, float dt, float power) {
    // Power is handed in anew with every Update; a test that calls a key handler before any Update
    // has to set hero.power itself.
    for (int i = 0; i < frames; ++i) hero.Update(dt, power);
  }

  std::vector<std::string> played;
  NamedSound step1{"step1", &played}, step2{"step2", &played}, jump{"jump", &played}, land{"land", &played};
  NamedSound wing1{"wing1", &played}, wing2{"wing2", &played}, awake{"awake", &played}, sleep{"sleep", &played};
  cParticles particles;
  cHud hud;
  cHero hero;
};

using Strings = std::vector<std::string>;
using Call = vqtest::RecordingSound::Call;
using Calls = std::vector<Call>;

// ---------------------------------------------------------------------------------------------
// Life cycle and keys

TEST_F(HeroTest, BeforeTheFirstKeyTheHeroIsInert) {
  hero.keys[HERO_KEY_JUMP] = true;
  hero.OnKeyUp(HERO_KEY_JUMP);  // ignored, the flag included
  // Full walking speed over half a second would move the hero clearly if Update did not stop at
  // once, so the unchanged position below means something.
  hero.walkVelocity = 1.0f;
  hero.Update(0.5f, 1.0f);
  EXPECT_TRUE(hero.keys[HERO_KEY_JUMP]);
  EXPECT_FALSE(hero.appeared);
  EXPECT_EQ(hero.position, vq::vec2(0.0f, 20.0f));
  EXPECT_EQ(hero.power, 0.0f);
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(Bubbles(particles).empty());
}

TEST_F(HeroTest, TheFirstJumpPressAppearsAndJumpsInOneCall) {
  // Replay: the place, the facing, then the puff's offsets with each bubble's own draws between.
  const float x = 200.0f + vq::RandomFloat(240.0f);
  const bool left = vq::RandomInt(1) == 1;
  std::vector<vq::vec2> puff;
  // Within a bubble the order is dx, dy, then the pool's own five draws. Collecting all the
  // offsets first would give different numbers.
  for (int i = 0; i < 50; ++i) {
    const float dx = vq::RandomRange(-27.0f, 27.0f);
    const float dy = vq::RandomRange(-20.0f, 20.0f);
    puff.push_back(WorldToScreen(x + dx, 20.0f + dy));
    SkipBubbleDraws();
  }
  vq::SeedRandom(kSeed);

  hero.OnKeyDown(HERO_KEY_JUMP);

  EXPECT_TRUE(hero.appeared);
  EXPECT_EQ(hero.position, vq::vec2(x, 20.0f));
  EXPECT_EQ(hero.facingLeft, left);
  EXPECT_TRUE(hero.keys[HERO_KEY_JUMP]);
  EXPECT_TRUE(hero.inAir);
  EXPECT_EQ(hero.verticalSpeed, 130.0f);
  EXPECT_EQ(hero.gravityFactor, 1.0f);
  // Appearing comes before the jump, and both happen inside the one key call, without an Update
  // between them.
  EXPECT_EQ(played, (Strings{"awake", "jump"}));
  EXPECT_EQ(awake.calls, (Calls{{"Play", 0}, {"SetPan", PanOf(x)}}));
  EXPECT_EQ(jump.calls, (Calls{{"Play", 0}, {"SetPitch", 1.1f}, {"SetPan", PanOf(x)}}));
  const auto bubbles = Bubbles(particles);
  ASSERT_EQ(bubbles.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(bubbles[i]->pos, puff[i]) << i;
    EXPECT_EQ(bubbles[i]->colour.argb, 0xFF690C7Au) << i;
  }
}

TEST_F(HeroTest, TheFirstLeftPressAppearsHoldingLeftOnTheGround) {
  hero.OnKeyDown(HERO_KEY_LEFT);
  EXPECT_TRUE(hero.appeared);
  EXPECT_TRUE(hero.keys[HERO_KEY_LEFT]);
  // Unlike a jump press, a first walking key leaves the hero on the ground; the flag alone is set
  // and the walk begins with the next Update.
  EXPECT_FALSE(hero.inAir);
  EXPECT_EQ(played, Strings{"awake"});
  hero.OnKeyUp(HERO_KEY_LEFT);
  EXPECT_FALSE(hero.keys[HERO_KEY_LEFT]);
}

TEST_F(HeroTest, ResetKeepsStreaksTogglesFacingAndJumpState) {
  // The fields get values unlike those of a new hero, so that what Reset clears and what it keeps
  // can be told apart.
  Fly(300.0f, 200.0f, -55.0f, 0.4f, true);
  hero.keys[0] = hero.keys[1] = hero.keys[2] = true;
  hero.walkVelocity = 0.7f;
  hero.stepPhase = 1.2f;
  hero.flapping = true;
  hero.flapTimer = 0.5f;
  hero.wingTimer = 0.5f;
  hero.asleep = true;
  hero.power = 0.8f;
  hero.missStreak = 1;
  hero.sleepStreak = 2;
  hero.stompStreak = 3;
  hero.stepSoundToggle = 1;
  hero.wingSoundToggle = 1;

  hero.Reset();

  EXPECT_EQ(hero.position, vq::vec2(0.0f, 20.0f));
  EXPECT_FALSE(hero.keys[0] || hero.keys[1] || hero.keys[2]);
  EXPECT_EQ(hero.walkVelocity, 0.0f);
  EXPECT_EQ(hero.stepPhase, 0.0f);
  EXPECT_FALSE(hero.inAir);
  EXPECT_EQ(hero.flapTimer, 0.0f);
  EXPECT_FALSE(hero.flapping);
  EXPECT_EQ(hero.wingTimer, 0.0f);
  EXPECT_FALSE(hero.asleep);
  EXPECT_FALSE(hero.appeared);
  EXPECT_EQ(hero.power, 0.0f);
  // Carried over.
  EXPECT_EQ(hero.verticalSpeed, -55.0f);
  EXPECT_EQ(hero.gravityFactor, 0.4f);
  EXPECT_TRUE(hero.facingLeft);
  EXPECT_EQ(hero.missStreak, 1);
  EXPECT_EQ(hero.sleepStreak, 2);
  EXPECT_EQ(hero.stompStreak, 3);
  EXPECT_EQ(hero.stepSoundToggle, 1);
  EXPECT_EQ(hero.wingSoundToggle, 1);
}

TEST_F(HeroTest, JumpAndWalkSpeedsFollowPower) {
  struct Row { float power, jump, walk; };
  // Both speeds are straight lines in power: 130 + 250 * power for the jump and 40 + 210 * power
  // for the walk, so 0.5 gives 255 and 145.
  const Row rows[] = {{0.0f, 130.0f, 40.0f}, {0.5f, 255.0f, 145.0f}, {1.0f, 380.0f, 250.0f}};
  for (const Row& r : rows) {
    EXPECT_EQ(cHero::JumpSpeed(r.power), r.jump) << r.power;
    EXPECT_EQ(cHero::WalkSpeed(r.power), r.walk) << r.power;
  }
}

// ---------------------------------------------------------------------------------------------
// Walking

TEST_F(HeroTest, WalkVelocityRampsAndFrictionDecays) {
  struct Row {
    const char* what;
    bool left, right, inAir;
    float start, dt;
    std::vector<float> after;  // walkVelocity after each frame
  };
  // A held key adds 5 per second up to 1, so 0.05 gives 0.25. Ground friction multiplies by 1 - 10
  // * dt, which is 0.5 at 0.05 but -0.5 at 0.15, and the air uses 1 - dt. With both keys, left
  // takes -1 to -1.25, clamped to -1, then right adds 0.25.
  const Row rows[] = {
      {"right from rest", false, true, false, 0.0f, 0.05f, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}},
      {"left from rest", true, false, false, 0.0f, 0.05f, {-0.25f, -0.5f, -0.75f, -1.0f, -1.0f}},
      {"same ramp in the air", false, true, true, 0.0f, 0.05f, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}},
      {"ground friction at 0.05", false, false, false, 1.0f, 0.05f, {0.5f, 0.25f, 0.125f}},
      {"ground friction at 0.15 overshoots", false, false, false, 1.0f, 0.15f, {-0.5f}},
      {"air friction", false, false, true, 1.0f, 0.05f, {0.95f, 0.9025f}},
      {"both keys: left clamps, then right", true, true, false, -1.0f, 0.05f, {-0.75f, -0.75f}},
  };
  for (const Row& r : rows) {
    SetUp();
    // Speed and gravity factor are both 0, so the hero hangs in place and stays airborne for the
    // whole row.
    if (r.inAir) Fly(300.0f, 200.0f, 0.0f, 0.0f);
    else Stand(300.0f);
    hero.keys[HERO_KEY_LEFT] = r.left;
    hero.keys[HERO_KEY_RIGHT] = r.right;
    hero.walkVelocity = r.start;
    for (size_t i = 0; i < r.after.size(); ++i) {
      hero.Update(r.dt, 0.0f);
      EXPECT_FLOAT_EQ(hero.walkVelocity, r.after[i]) << r.what << ", frame " << i;
    }
    if (r.left || r.right) {
      // The right key is handled after the left, so with both held the hero faces right. Without a
      // key the facing is not touched.
      EXPECT_EQ(hero.facingLeft, !r.right) << r.what;
    }
  }
}

TEST_F(HeroTest, WalkMovesByWalkSpeedTimesVelocity) {
  Stand(300.0f);
  // Starting at the velocity limit keeps the ramp out of the sum: 250 * 0.1 moves the hero 25
  // pixels, and later 40 * 0.1 moves it 4 back.
  hero.walkVelocity = 1.0f;
  hero.keys[HERO_KEY_RIGHT] = true;
  hero.Update(0.1f, 1.0f);  // 250 px/s at full power
  EXPECT_FLOAT_EQ(hero.position.x, 325.0f);
  hero.keys[HERO_KEY_RIGHT] = false;
  hero.keys[HERO_KEY_LEFT] = true;
  hero.walkVelocity = -1.0f;
  hero.Update(0.1f, 0.0f);  // 40 px/s at none
  EXPECT_FLOAT_EQ(hero.position.x, 321.0f);
}

TEST_F(HeroTest, FootstepsAlternateWithPitchAndKickDustBehind) {
  Stand(300.0f, false);
  hero.keys[HERO_KEY_RIGHT] = true;
  hero.walkVelocity = 1.0f;
  const float power = 0.5f;
  const float dt = 0.14f;  // 2.1 of phase a frame: one footstep per frame

  // Replay the first footstep: volume, pitch, the dust's green then alpha, the bubble's own draws.
  const float volume = vq::RandomRange(0.3f, 1.0f);
  const float pitch = vq::RandomRange(0.95f, 1.05f);
  const float green = vq::RandomRange(0.2f, 0.3f);
  // The dust's opacity range grows with power: at 0.5 it runs from 0.15 to 0.45.
  const float alpha = vq::RandomRange(0.1f + 0.1f * power, 0.2f + 0.5f * power);
  vq::SeedRandom(kSeed);

  // The place is taken before Update because the step's pan and dust use the position from before
  // the frame's movement.
  const float x = hero.position.x;
  hero.Update(dt, power);
  // The phase wraps at 2, so 2.1 leaves 0.1. The remainder carries over, and each of the next
  // frames passes 2 once more.
  EXPECT_NEAR(hero.stepPhase, 0.1f, 1e-6f);
  EXPECT_EQ(step1.calls, (Calls{{"Play", 0}, {"SetPan", PanOf(x)}, {"SetVolume", volume}, {"SetPitch", pitch}}));
  auto dust = Bubbles(particles);
  ASSERT_EQ(dust.size(), 1u);
  EXPECT_EQ(dust[0]->pos, WorldToScreen(x - 23.0f, 1.0f));  // behind a hero facing right
  EXPECT_EQ(dust[0]->colour.argb, vq::sColorF(alpha, 0.5f, green, 0.0f).ToColor().argb);

  Run(3, dt, power);
  EXPECT_EQ(played, (Strings{"step1", "step2", "step1", "step2"}));
  EXPECT_EQ(step1.Count("SetPitch") + step2.Count("SetPitch"), 4);
  EXPECT_EQ(Bubbles(particles).size(), 4u);

  // Facing left the dust lies to the right.
  particles.Reset();
  hero.keys[HERO_KEY_RIGHT] = false;
  hero.keys[HERO_KEY_LEFT] = true;
  // The velocity is turned round at once; ramping from 1 to -1 would take several frames and blur
  // which side the dust belongs to.
  hero.walkVelocity = -1.0f;
  const float x2 = hero.position.x;
  hero.Update(dt, power);
  dust = Bubbles(particles);
  ASSERT_EQ(dust.size(), 1u);
  EXPECT_EQ(dust[0]->pos, WorldToScreen(x2 + 23.0f, 1.0f));
}

TEST_F(HeroTest, WalkingInTheAirIsSilent) {
  Fly(300.0f, 200.0f, 0.0f, 0.0f);
  hero.keys[HERO_KEY_RIGHT] = true;
  hero.walkVelocity = 1.0f;
  Run(3, 0.14f, 0.0f);
  // Three frames add 6.3 of phase, less three wraps of 2. The phase runs on in the air, but
  // passing 2 gives no sound and no dust there.
  EXPECT_NEAR(hero.stepPhase, 0.3f, 1e-6f);  // wrapped three times
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(Bubbles(particles).empty());
}

TEST_F(HeroTest, StoppingClosesAStepMoreThanHalfDone) {
  struct Row {
    const char* what;
    bool inAir;
    float phase;
    vq::i32 toggle;
    Strings sounds;
    float phaseAfter;
  };
  // A toggle of 0 picks step1 and 1 picks step2. Beyond 1 the phase is cleared, with a sound only
  // on the ground; at 0.8 the step is left as it stands.
  const Row rows[] = {
      {"on the ground at 1.5", false, 1.5f, 0, {"step1"}, 0.0f},
      {"the closing step after step1 is step2", false, 1.5f, 1, {"step2"}, 0.0f},
      {"on the ground at 0.8", false, 0.8f, 1, {}, 0.8f},
      {"in the air at 1.5", true, 1.5f, 1, {}, 0.0f},
  };
  for (const Row& r : rows) {
    SetUp();
    if (r.inAir) Fly(300.0f, 200.0f, 0.0f, 0.0f);
    else Stand(300.0f);
    hero.stepPhase = r.phase;
    hero.stepSoundToggle = r.toggle;
    const float volume = vq::RandomRange(0.3f, 1.0f);
    vq::SeedRandom(kSeed);
    hero.Update(0.01f, 0.0f);
    EXPECT_EQ(played, r.sounds) << r.what;
    EXPECT_FLOAT_EQ(hero.stepPhase, r.phaseAfter) << r.what;
    if (!r.sounds.empty()) {
      const NamedSound& s = r.toggle == 1 ? step2 : step1;
      // The closing step makes one draw, for its volume, and sets no pitch. It also kicks up no
      // dust, unlike a step taken while walking.
      EXPECT_EQ(s.calls, (Calls{{"Play", 0}, {"SetPan", PanOf(300.0f)}, {"SetVolume", volume}})) << r.what;
      EXPECT_EQ(hero.stepSoundToggle, 0) << r.what;  // the next walk starts on step1
    }
    EXPECT_TRUE(Bubbles(particles).empty()) << r.what;
  }
}

TEST_F(HeroTest, PositionWrapsOnceAcrossTheEdges) {
  struct Row { float from, to; };
  // Once per frame: a hero far outside comes back over the following frames.
  const Row rows[] = {{-27.5f, 612.5f}, {613.5f, -26.5f}, {-27.0f, -27.0f},
                      {613.0f, 613.0f}, {1300.0f, 660.0f}, {-700.0f, -60.0f}};
  for (const Row& r : rows) {
    SetUp();
    Stand(r.from);
    hero.Update(0.01f, 0.0f);
    EXPECT_EQ(hero.position.x, r.to) << r.from;
  }
  // A walk over the left edge: -26 less 40 * 0.05 is -28.
  SetUp();
  Stand(-26.0f);
  hero.keys[HERO_KEY_LEFT] = true;
  hero.walkVelocity = -1.0f;
  hero.Update(0.05f, 0.0f);
  EXPECT_FLOAT_EQ(hero.position.x, 612.0f);
}

// ---------------------------------------------------------------------------------------------
// Jumping and flapping

TEST_F(HeroTest, AJumpAtPowerZeroTopsOutAt61Point6) {
  Stand(300.0f);
  hero.OnKeyDown(HERO_KEY_JUMP);
  EXPECT_EQ(hero.verticalSpeed, 130.0f);
  float top = 0.0f;
  int frames = 0;
  // The frame limit ends the loop if the hero never lands, so a failure shows in the checks below
  // instead of hanging the run.
  while (hero.inAir && frames < 1000) {
    hero.Update(0.01f, 0.0f);
    top = std::max(top, hero.position.y);
    ++frames;
  }
  // Each frame takes 2 from the speed before moving. The rise is 0.01 * (128 + 126 + ... + 2) =
  // 41.6, added to the ground height of 20. Moving before slowing would reach 62.9.
  EXPECT_NEAR(top, 61.6f, 1e-3f);
  EXPECT_FALSE(hero.inAir);
  EXPECT_EQ(hero.position.y, 20.0f);
  EXPECT_EQ(played, (Strings{"jump", "land"}));
}

TEST_F(HeroTest, ReleasingJumpCutsOnlyWhileRisingUncut) {
  struct Row {
    const char* what;
    int framesBeforeRelease;
    float gravityBefore;  // set just before the release
    float expected;
  };
  const float j = 130.0f;
  const float v1 = 128.0f;  // after one frame at 0.01
  // The new factor is (j + v) / (2j - v), with j the take-off speed: 260 / 130 = 2 at once and 258
  // / 132, about 1.95, a frame later. It needs a rising hero and a factor still at 1; after 70
  // frames the speed is -10, so nothing changes.
  const Row rows[] = {
      {"at take-off gravity doubles", 0, 1.0f, 2.0f},
      {"first frame after the jump", 1, 1.0f, (j + v1) / (2.0f * j - v1)},
      {"after a wing beat or a cut", 1, 0.7f, 0.7f},
      {"after the top", 70, 1.0f, 1.0f},
  };
  for (const Row& r : rows) {
    SetUp();
    Stand(300.0f);
    hero.OnKeyDown(HERO_KEY_JUMP);
    Run(r.framesBeforeRelease, 0.01f, 0.0f);
    hero.gravityFactor = r.gravityBefore;
    hero.OnKeyUp(HERO_KEY_JUMP);
    EXPECT_FLOAT_EQ(hero.gravityFactor, r.expected) << r.what;
    EXPECT_FALSE(hero.keys[HERO_KEY_JUMP]) << r.what;
  }
  EXPECT_GT((j + v1) / (2.0f * j - v1), 1.0f);
  // Half the take-off speed leaves gravity as it is.
  SetUp();
  // Here v is 65, half of 130, and the formula gives 195 / 195 = 1. A release at this speed has no
  // visible effect.
  Fly(300.0f, 50.0f, 65.0f);
  hero.OnKeyUp(HERO_KEY_JUMP);
  EXPECT_FLOAT_EQ(hero.gravityFactor, 1.0f);
}

TEST_F(HeroTest, AWingBeatSlowsOnlyARealFall) {
  struct Row { float speed, speedAfter, gravityAfter; };
  // A fall faster than 20 gains 60 upward, so -21 becomes 39, and gravity follows the release
  // formula: for -40 it is 90 / 300 = 0.3. At -20 or rising, speed and gravity stay, yet the wing,
  // the timers and the sound start all the same.
  const Row rows[] = {
      {-100.0f, -40.0f, 0.3f},
      {-21.0f, 39.0f, (130.0f + 39.0f) / (260.0f - 39.0f)},
      {-20.0f, -20.0f, 1.0f},
      {50.0f, 50.0f, 1.0f},
  };
  for (const Row& r : rows) {
    SetUp();
    Fly(300.0f, 200.0f, r.speed);
    hero.OnKeyDown(HERO_KEY_JUMP);
    EXPECT_FLOAT_EQ(hero.verticalSpeed, r.speedAfter) << r.speed;
    EXPECT_FLOAT_EQ(hero.gravityFactor, r.gravityAfter) << r.speed;
    EXPECT_EQ(hero.wingTimer, 1.0f) << r.speed;
    EXPECT_TRUE(hero.flapping) << r.speed;
    EXPECT_EQ(hero.flapTimer, 1.0f) << r.speed;
    EXPECT_EQ(played, Strings{"wing1"}) << r.speed;
  }
}

TEST_F(HeroTest, HeldJumpRepeatsWingBeatsUntilReleased) {
  Fly(300.0f, 200.0f, 0.0f, 0.0f);
  // The first beat comes from the key call, before any Update has passed power in, and its volume
  // already depends on it.
  hero.power = 0.5f;
  // Volumes: three beats, each one draw, nothing else drawn meanwhile.
  std::vector<float> volumes;
  // At power 0.5 the scale is 0.65, so the three volumes lie between 0.325 and 0.65.
  for (int i = 0; i < 3; ++i) volumes.push_back(vq::RandomRange(0.5f, 1.0f) * (0.7f * 0.5f + 0.3f));
  vq::SeedRandom(kSeed);

  hero.OnKeyDown(HERO_KEY_JUMP);  // the first beat at once
  std::vector<int> beatsAfterFrame;
  for (int f = 0; f < 6; ++f) {
    hero.Update(0.05f, 0.5f);  // flapTimer falls by 0.35 a frame
    beatsAfterFrame.push_back(static_cast<int>(played.size()));
  }
  // The timer goes 1, 0.65, 0.30, -0.05, so the third frame beats and sets it back to 1; the sixth
  // frame repeats this.
  EXPECT_EQ(beatsAfterFrame, (std::vector<int>{1, 1, 2, 2, 2, 3}));
  EXPECT_EQ(played, (Strings{"wing1", "wing2", "wing1"}));
  EXPECT_EQ(wing1.calls, (Calls{{"Play", 0}, {"SetPan", PanOf(300.0f)}, {"SetVolume", volumes[0]},
                                {"Play", 0}, {"SetPan", PanOf(300.0f)}, {"SetVolume", volumes[2]}}));
  EXPECT_EQ(wing2.calls, (Calls{{"Play", 0}, {"SetPan", PanOf(300.0f)}, {"SetVolume", volumes[1]}}));

  hero.OnKeyUp(HERO_KEY_JUMP);
  // Releasing the key ends the repeats at once, and the half second that follows must add no play.
  EXPECT_FALSE(hero.flapping);
  Run(10, 0.05f, 0.5f);
  EXPECT_EQ(played.size(), 3u);
}

TEST_F(HeroTest, WingTimerRunsDownAtTenPerSecond) {
  Fly(300.0f, 200.0f, 0.0f, 0.0f);
  hero.wingTimer = 1.0f;
  hero.Update(0.05f, 0.0f);
  EXPECT_FLOAT_EQ(hero.wingTimer, 0.5f);
  // 0.07 seconds would take 0.7 from the remaining 0.5; the timer stops at 0 instead of going
  // negative.
  hero.Update(0.07f, 0.0f);
  EXPECT_EQ(hero.wingTimer, 0.0f);
}

TEST_F(HeroTest, JumpSoundPitchFallsWithPowerAndPansAreNotClamped) {
  struct Row { float x, power, pitch; };
  // The pitch is 1.1 - 0.2 * power, so a stronger jump sounds lower. The first two rows place the
  // hero at the wrap limits, beyond which it never stays for long.
  const Row rows[] = {{-27.0f, 0.0f, 1.1f}, {613.0f, 1.0f, 0.9f}, {320.0f, 0.5f, 1.0f}};
  for (const Row& r : rows) {
    SetUp();
    Stand(r.x);
    hero.power = r.power;
    hero.OnKeyDown(HERO_KEY_JUMP);
    ASSERT_EQ(jump.calls.size(), 3u);
    EXPECT_EQ(jump.calls[0].name, "Play");
    EXPECT_EQ(jump.calls[1].name, "SetPitch");
    EXPECT_FLOAT_EQ(jump.calls[1].value, r.pitch) << r.x;
    EXPECT_EQ(jump.calls[2], (Call{"SetPan", PanOf(r.x)})) << r.x;
    EXPECT_EQ(hero.verticalSpeed, cHero::JumpSpeed(r.power));
  }
  // A hero partly off the left edge pans beyond -1, and that value reaches the sound unchanged.
  EXPECT_FLOAT_EQ(PanOf(-27.0f), -1.084375f);
}

TEST_F(HeroTest, TheCeilingHoldsTheHeroWhileItStillRises) {
  Fly(300.0f, 449.0f, 200.0f);
  // The move would reach 449 + 1.98 = 450.98 and is held at 450, but the ceiling does not take
  // away the upward speed.
  hero.Update(0.01f, 0.0f);
  EXPECT_EQ(hero.position.y, 450.0f);
  EXPECT_FLOAT_EQ(hero.verticalSpeed, 198.0f);  // gravity only
  // After 99 frames in all the speed is still 2, so the hero is held at the top. Two more frames
  // bring it to -2, and only then does it leave the ceiling.
  Run(98, 0.01f, 0.0f);
  EXPECT_EQ(hero.position.y, 450.0f);
  EXPECT_GT(hero.verticalSpeed, 0.0f);
  Run(2, 0.01f, 0.0f);
  EXPECT_LT(hero.position.y, 450.0f);
  EXPECT_TRUE(hero.inAir);
}

TEST_F(HeroTest, ReleaseKeysDropsFlagsWithoutCuttingTheJump) {
  Stand(300.0f);
  hero.OnKeyDown(HERO_KEY_LEFT);
  hero.OnKeyDown(HERO_KEY_JUMP);
  hero.OnKeyDown(HERO_KEY_JUMP);  // a second press in the air: flapping
  ASSERT_TRUE(hero.flapping);
  const float gravity = hero.gravityFactor;
  hero.ReleaseKeys();
  EXPECT_FALSE(hero.keys[0] || hero.keys[1] || hero.keys[2]);
  EXPECT_FALSE(hero.flapping);
  // OnKeyUp at this speed would have doubled gravity. Dropping the keys, as a pause does, must not
  // alter the jump in progress.
  EXPECT_EQ(hero.gravityFactor, gravity);
}

// ---------------------------------------------------------------------------------------------
// Landing, sleep and waking

TEST_F(HeroTest, LandingDustAndVolumeFollowTheImpactSpeed) {
  struct Row { float speed, power, volume; size_t dust; };
  // Dust is the speed divided by 20 and rounded up, so 40 gives 2 and 41 gives 3. At power 0 the
  // volume is 0.0015 times the speed, at power 1 it is 0.0065 times: 400 * 0.0065 = 2.6.
  const Row rows[] = {
      {-20.0f, 0.0f, 0.03f, 1},
      {-40.0f, 0.0f, 0.06f, 2},
      {-41.0f, 0.0f, 0.0615f, 3},
      {-400.0f, 1.0f, 2.6f, 20},  // a hard landing: more than 1, passed as it is
  };
  for (const Row& r : rows) {
    SetUp();
    // From 20.1 even the slowest row, -20, reaches 19.9 in one frame of 0.01. A gravity factor of
    // 0 keeps the impact speed equal to the row's value.
    Fly(300.0f, 20.1f, r.speed, 0.0f);
    hero.flapping = true;
    hero.flapTimer = 1.0f;  // no beat in this frame
    hero.missStreak = 3;
    hero.sleepStreak = 2;
    hero.stompStreak = 1;
    std::vector<float> offsets;
    for (size_t i = 0; i < r.dust; ++i) {
      // Each puff takes one sideways offset and then the pool's five draws, so the replay
      // alternates in the same way.
      offsets.push_back(vq::RandomRange(-10.0f, 10.0f));
      SkipBubbleDraws();
    }
    vq::SeedRandom(kSeed);

    hero.Update(0.01f, r.power);

    EXPECT_FALSE(hero.inAir) << r.speed;
    EXPECT_FALSE(hero.flapping) << r.speed;
    EXPECT_EQ(hero.position.y, 20.0f) << r.speed;
    EXPECT_EQ(hero.verticalSpeed, r.speed) << r.speed;  // kept until the next jump
    ASSERT_EQ(land.calls.size(), 3u) << r.speed;
    EXPECT_EQ(land.calls[0].name, "Play");
    EXPECT_EQ(land.calls[1].name, "SetVolume");
    EXPECT_FLOAT_EQ(land.calls[1].value, r.volume) << r.speed;
    EXPECT_EQ(land.calls[2], (Call{"SetPan", PanOf(300.0f)}));
    const auto dust = Bubbles(particles);
    ASSERT_EQ(dust.size(), r.dust) << r.speed;
    for (size_t i = 0; i < r.dust; ++i) {
      // Screen y is 400 less the world height, so the dust lies at world height 0, below the
      // hero's standing position of 20.
      EXPECT_EQ(dust[i]->pos, vq::vec2(300.0f + offsets[i], 400.0f)) << r.speed << " " << i;
      EXPECT_EQ(dust[i]->colour.argb, 0x66999999u);
    }
    // Touching the ground ends all three streaks, so popup texts start again from the first after
    // a landing.
    EXPECT_EQ(hero.missStreak, 0);
    EXPECT_EQ(hero.sleepStreak, 0);
    EXPECT_EQ(hero.stompStreak, 0);
  }
}

TEST_F(HeroTest, WakesOnlyWhenPowerHasRunOut) {
  struct Row { float power; bool wakes; };
  // Power must be exactly used up; 0.001 is enough to keep the hero asleep. Waking makes the same
  // puff of 50 and the same sound as appearing.
  const Row rows[] = {{0.0f, true}, {0.001f, false}};
  for (const Row& r : rows) {
    SetUp();
    Stand(300.0f);
    hero.asleep = true;
    hero.Update(0.01f, r.power);
    EXPECT_EQ(hero.asleep, !r.wakes) << r.power;
    EXPECT_EQ(Bubbles(particles).size(), r.wakes ? 50u : 0u) << r.power;
    EXPECT_EQ(awake.calls, r.wakes ? (Calls{{"Play", 0}, {"SetPan", PanOf(300.0f)}}) : Calls{}) << r.power;
  }
}

TEST_F(HeroTest, AsleepTheJumpKeyOnlyFollowsItsFlag) {
  Stand(300.0f);
  hero.asleep = true;
  hero.OnKeyDown(HERO_KEY_JUMP);
  EXPECT_TRUE(hero.keys[HERO_KEY_JUMP]);
  EXPECT_FALSE(hero.inAir);
  hero.OnKeyUp(HERO_KEY_JUMP);
  EXPECT_FALSE(hero.keys[HERO_KEY_JUMP]);
  // Walking goes on.
  hero.OnKeyDown(HERO_KEY_RIGHT);
  // The power has to be above 0 here, or this Update would wake the hero and play the awake sound.
  hero.Update(0.05f, 0.5f);
  EXPECT_FLOAT_EQ(hero.walkVelocity, 0.25f);
  EXPECT_TRUE(played.empty());
}

TEST_F(HeroTest, ASleepPillInTheAirEndsFlappingAndTheHeroLandsAsleep) {
  Fly(300.0f, 200.0f, 0.0f);
  hero.OnKeyDown(HERO_KEY_JUMP);
  ASSERT_TRUE(hero.flapping);
  played.clear();
  hero.EatSleepPill();
  EXPECT_FALSE(hero.flapping);
  EXPECT_TRUE(hero.asleep);
  // The release and new press would start a beat for an awake hero. Asleep, they change the key
  // flag and nothing else.
  hero.OnKeyUp(HERO_KEY_JUMP);
  hero.OnKeyDown(HERO_KEY_JUMP);  // no beat while asleep
  int frames = 0;
  while (hero.inAir && frames < 1000) {
    // Power stays at 0.5 during the fall for the same reason as in other sleep checks: at 0 the
    // hero would wake before landing.
    hero.Update(0.01f, 0.5f);
    ++frames;
  }
  EXPECT_FALSE(hero.inAir);
  EXPECT_TRUE(hero.asleep);
  EXPECT_EQ(played, (Strings{"sleep", "land"}));
}

// ---------------------------------------------------------------------------------------------
// Contacts

TEST(CircleIntersectsRect, TouchingCounts) {
  const vq::rect r(0.0f, 0.0f, 10.0f, 10.0f);
  struct Row { vq::vec2 c; float radius; bool hit; };
  // The distance is measured from the circle's centre to the nearest point of the rectangle. For
  // (13, 14) that point is (10, 10), with offsets 3 and 4 and so distance 5, and equality is a
  // hit.
  const Row rows[] = {
      {{5, 5}, 0.0f, true},        // inside
      {{13, 14}, 5.0f, true},      // corner at distance 5 exactly
      {{13, 14}, 4.99f, false},
      {{5, -3}, 3.0f, true},       // below, straight
      {{-3.01f, 5}, 3.0f, false},  // left, just apart
  };
  for (const Row& row : rows) EXPECT_EQ(CircleIntersectsRect(r, row.c, row.radius), row.hit) << row.c.x << "," << row.c.y;
}

TEST_F(HeroTest, OverlapsUsesTheShapesOfTheFacingAndTheState) {
  struct Row {
    const char* what;
    vq::vec2 hero;
    bool left, asleep;
    vq::vec2 item;
    float radius;
    bool hit;
  };
  // Facing right, the item is reflected about the hero's x: 70 becomes 130 for a hero at 100,
  // which makes the first and third rows the same question. Near the left edge an item at 630 is
  // tested at -10, but only while the hero's corner is left of 0; at x = 27 the corner is exactly
  // 0 and nothing wraps.
  const Row rows[] = {
      {"R1 at distance 8", {100, 20}, true, false, {130, 15}, 8.0f, true},
      {"R1 just apart", {100, 20}, true, false, {130, 15}, 7.9f, false},
      {"facing right reflects", {100, 20}, false, false, {70, 15}, 8.0f, true},
      {"facing left behind", {100, 20}, true, false, {70, 15}, 8.0f, false},
      {"R3 alone", {100, 20}, true, false, {70, 25}, 4.0f, true},
      {"R3 just apart", {100, 20}, true, false, {70, 25}, 3.9f, false},
      {"R2 alone", {100, 20}, true, false, {90, 45}, 6.0f, true},
      {"R2 just apart", {100, 20}, true, false, {90, 45}, 5.9f, false},
      {"asleep R4", {100, 20}, true, true, {120, 10}, 6.0f, true},
      {"asleep R4 apart", {100, 20}, true, true, {121, 10}, 6.0f, false},
      {"awake shapes do not count asleep", {100, 20}, true, true, {90, 45}, 6.0f, false},
      {"over the left edge", {10, 20}, true, false, {630, 15}, 10.0f, true},
      {"586 is not past 586", {10, 20}, true, false, {576, 15}, 10.0f, false},
      {"no wrap with the corner inside", {30, 20}, true, false, {650, 15}, 10.0f, false},
      {"a hero at -3 reaches over the edge", {-3, 20}, true, false, {636, 25}, 10.0f, true},
      {"no wrap with the corner at 0", {27, 20}, true, false, {636, 25}, 10.0f, false},
  };
  for (const Row& r : rows) {
    SetUp();
    Stand(r.hero.x, r.left);
    // Stand always sets a height of 20, so the row's full position is written over it.
    hero.position = r.hero;
    hero.asleep = r.asleep;
    EXPECT_EQ(hero.Overlaps(r.item, r.radius), r.hit) << r.what;
  }
}

TEST_F(HeroTest, ContactsAnswerForAHeroNotYetAppearedAtTheStart) {
  // After Reset: at (0, 20), awake, facing right as built, so it reaches over the left edge.
  EXPECT_EQ(hero.GetCorner(), vq::vec2(-27.0f, 40.0f));
  EXPECT_TRUE(hero.Overlaps(vq::vec2(10.0f, 15.0f), 1.0f));
  EXPECT_TRUE(hero.Overlaps(vq::vec2(630.0f, 15.0f), 10.0f));  // wrapped to -10, reflected to 10
  EXPECT_FALSE(hero.Overlaps(vq::vec2(60.0f, 15.0f), 5.0f));
  // A failed stomp is not neutral: it raises the miss streak and shows a popup even when the hero
  // merely stands on the ground.
  EXPECT_FALSE(hero.TryStomp(vq::vec2(5.0f, 10.0f)));  // on the ground: a hit
  EXPECT_EQ(hero.missStreak, 1);
}

TEST_F(HeroTest, TryStompNeedsTheAirAndTheWindowBelowTheFeet) {
  struct Row {
    const char* what;
    vq::vec2 hero;
    bool left, asleep, inAir;
    vq::vec2 skull;
    bool stomp;
  };
  // Facing left, the window runs from 13 left to 23 right of the hero, ends included: 87 to 123
  // here. Facing right mirrors it to 77 to 113. Asleep it is 74 to 116. The skull must lie below y
  // - 20, so 40 under a hero at 60 does not count.
  const Row rows[] = {
      {"from above", {100, 60}, true, false, true, {110, 35}, true},
      {"past the window", {100, 60}, true, false, true, {124, 35}, false},
      {"window's right end", {100, 60}, true, false, true, {123, 35}, true},
      {"window's left end", {100, 60}, true, false, true, {87, 35}, true},
      {"level with the lower edge", {100, 60}, true, false, true, {110, 40}, false},
      {"facing right", {100, 60}, false, false, true, {90, 35}, true},
      {"facing right, other side", {100, 60}, false, false, true, {110, 35}, true},
      {"facing right, past", {100, 60}, false, false, true, {114, 35}, false},
      {"asleep, left end", {100, 60}, true, true, true, {74, 35}, true},
      {"asleep, past the left end", {100, 60}, true, true, true, {73, 35}, false},
      {"asleep, right end", {100, 60}, true, true, true, {116, 35}, true},
      {"on the ground", {100, 20}, true, false, false, {110, -5}, false},
      {"across the left edge", {-20, 60}, true, false, true, {630, 35}, true},
  };
  for (const Row& r : rows) {
    SetUp();
    Stand(r.hero.x, r.left);
    hero.position = r.hero;
    hero.asleep = r.asleep;
    hero.inAir = r.inAir;
    // Speed and gravity get values that a stomp would not produce, so the change to 100 and the
    // untouched factor are both visible.
    hero.verticalSpeed = -50.0f;
    hero.gravityFactor = 0.6f;
    EXPECT_EQ(hero.TryStomp(r.skull), r.stomp) << r.what;
    EXPECT_EQ(hero.verticalSpeed, r.stomp ? 100.0f : -50.0f) << r.what;
    EXPECT_EQ(hero.gravityFactor, 0.6f) << r.what;
    EXPECT_EQ(hero.inAir, r.inAir) << r.what;
    EXPECT_EQ(hero.stompStreak, r.stomp ? 1 : 0) << r.what;
    EXPECT_EQ(hero.missStreak, r.stomp ? 0 : 1) << r.what;
    const auto popups = Popups(hud);
    ASSERT_EQ(popups.size(), 1u) << r.what;
    EXPECT_EQ(popups[0]->kind, r.stomp ? POPUP_STOMP : POPUP_MISS) << r.what;
    // At the skull's own place, not at its wrapped or reflected copy.
    EXPECT_EQ(vq::vec2(popups[0]->x, popups[0]->y), WorldToScreen(r.skull)) << r.what;
  }
}

TEST_F(HeroTest, PopupsGetTheStreakBeforeItRises) {
  Fly(100.0f, 60.0f, 0.0f);
  // No Update runs, so the hero stays in place and airborne. A stomp leaves it rising at 100, and
  // the next one still counts: TryStomp does not ask for a fall.
  for (int i = 0; i < 5; ++i) hero.TryStomp(vq::vec2(110.0f, 35.0f));
  for (int i = 0; i < 4; ++i) hero.TryStomp(vq::vec2(300.0f, 35.0f));
  std::vector<int> values;
  for (const sPopup* p : Popups(hud)) values.push_back(p->value);
  // Stomp streaks 0..4 give texts 0, 0, 1, 1, 2; miss streaks 0..3 give 0, 1, 2, 2.
  EXPECT_EQ(values, (std::vector<int>{0, 0, 1, 1, 2, 0, 1, 2, 2}));
  // The four misses leave the stomp streak at 5. The stomp text advances with every second stomp,
  // while the miss text advances with each miss and stops at 2.
  EXPECT_EQ(hero.stompStreak, 5);
  EXPECT_EQ(hero.missStreak, 4);
}

TEST_F(HeroTest, EatingASleepPillPuffsOnceAndCountsEveryPill) {
  Stand(300.0f);
  hero.flapping = true;
  hero.EatSleepPill();
  EXPECT_TRUE(hero.asleep);
  EXPECT_FALSE(hero.flapping);
  EXPECT_EQ(sleep.calls, (Calls{{"Play", 0}, {"SetPan", PanOf(300.0f)}}));
  EXPECT_EQ(Bubbles(particles).size(), 50u);
  hero.EatSleepPill();
  EXPECT_EQ(sleep.calls.size(), 2u);
  // The puff belongs to falling asleep, so a second pill adds none. Its sound, popup and streak
  // still count.
  EXPECT_EQ(Bubbles(particles).size(), 50u);
  std::vector<int> values;
  for (const sPopup* p : Popups(hud)) {
    EXPECT_EQ(p->kind, POPUP_SLEEP);
    // Popups use screen coordinates: the hero's height of 20 is 400 - 20 = 380.
    EXPECT_EQ(vq::vec2(p->x, p->y), vq::vec2(300.0f, 380.0f));
    values.push_back(p->value);
  }
  EXPECT_EQ(values, (std::vector<int>{0, 1}));  // streaks 0 and 1
  EXPECT_EQ(hero.sleepStreak, 2);
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(HeroTest, DrawPositionIsWholePixelsWithAWalkingBob) {
  struct Row { vq::vec2 pos; bool inAir; float phase; vq::vec2 drawn; };
  // Fractions are cut towards zero, so -5.5 draws at -5 and not -6. The bob lifts the hero one
  // pixel when the phase is past 1, on the ground only: in the air 400 - 20.4 = 379.6 is cut to
  // 379, and a bob would make it 378.
  const Row rows[] = {
      {{10.7f, 20.0f}, false, 0.5f, {10.0f, 380.0f}},
      {{10.7f, 20.0f}, false, 1.5f, {10.0f, 379.0f}},
      {{10.7f, 20.4f}, true, 1.5f, {10.0f, 379.0f}},
      {{-5.5f, 20.0f}, false, 0.0f, {-5.0f, 380.0f}},
  };
  for (const Row& r : rows) {
    hero.position = r.pos;
    hero.inAir = r.inAir;
    hero.stepPhase = r.phase;
    EXPECT_EQ(hero.GetDrawPosition(), r.drawn) << r.pos.x << "," << r.pos.y;
  }
}

TEST_F(HeroTest, WingAngleSwingsThroughOneBeat) {
  struct Row { float timer, angle; };
  // The beat starts at -0.5, crosses 0 with a third of it gone, peaks at 0.5 and returns to 0 as
  // the timer ends, so the wing comes to rest without a jump.
  const Row rows[] = {{1.0f, -0.5f}, {2.0f / 3.0f, 0.0f}, {1.0f / 3.0f, 0.5f}, {0.0f, 0.0f}};
  for (const Row& r : rows) {
    hero.wingTimer = r.timer;
    EXPECT_NEAR(hero.GetWingAngle(), r.angle, 1e-6f) << r.timer;
  }
}

// Through the real layer on a headless device with the game's data.
class HeroDrawTest : public vqtest::StandInTest {
 protected:
  void SetUp() override {
    // The base set-up goes first because the engine start below needs its folder.
    StandInTest::SetUp();
    ASSERT_TRUE(engine.Start(folder));
    ASSERT_TRUE(vqtest::LoadGameData(engine));
    // Load needs the registry filled by LoadGameData, and Reset clears appeared, so the pose is
    // set after both.
    hero.Load(&particles, &hud);
    hero.Reset();
    hero.appeared = true;
    hero.facingLeft = true;
    hero.position = vq::vec2(100.0f, 20.0f);
  }
  void TearDown() override {
    // The engine stops before the base clears up, the reverse of the order in SetUp.
    engine.Stop();
    StandInTest::TearDown();
  }

  // The hero's op as the play-field drawing opens it.
  std::vector<vq::sVertex> DrawHero() {
    vq::cLayer* layer = engine.BeginFrame();
    layer->order = 3;
    layer->image = hero.image;
    layer->BeginOp();
    hero.Draw(layer);
    layer->EndOp();
    const auto ops = vqtest::Ops(layer);
    // A hero that draws nothing may leave no op at all, and this is returned as an empty list
    // instead of reading the back of an empty one. The vertices are copied out before the frame
    // ends.
    std::vector<vq::sVertex> v = ops.empty() ? std::vector<vq::sVertex>{} : vqtest::Vertices(*ops.back());
    engine.EndFrame();
    return v;
  }

  vqtest::HeadlessEngine engine;
  cParticles particles;
  cHud hud;
  cHero hero;
};

// Comparing pairs as one vec2 checks both coordinates at once, and a failure prints them together.
vq::vec2 At(const vq::sVertex& v) { return vq::vec2(v.x, v.y); }
vq::vec2 Uv(const vq::sVertex& v) { return vq::vec2(v.u, v.v); }

TEST_F(HeroDrawTest, LoadTakesTheImageAndTheEightSounds) {
  EXPECT_EQ(hero.image, g_resources->GetImage("gubb"));
  EXPECT_NE(hero.image, nullptr);
  const std::pair<vq::iSound*, const char*> sounds[] = {
      {hero.stepSound1, "step1"}, {hero.stepSound2, "step2"}, {hero.jumpSound, "jump"}, {hero.landSound, "land"},
      {hero.wingSound1, "wing1"}, {hero.wingSound2, "wing2"}, {hero.awakeSound, "awake"}, {hero.sleepSound, "sleep"}};
  for (const auto& s : sounds) {
    EXPECT_EQ(s.first, g_resources->GetSound(s.second)) << s.second;
    // Without this check a missing name could pass above, since null would equal null.
    EXPECT_NE(s.first, nullptr) << s.second;
  }
  EXPECT_EQ(hero.particles, &particles);
  EXPECT_EQ(hero.hud, &hud);
}

TEST_F(HeroDrawTest, AHeroNotYetAppearedDrawsNothing) {
  hero.Reset();
  EXPECT_TRUE(DrawHero().empty());
}

TEST_F(HeroDrawTest, AwakeFeetBodyWingAndEyesInOrder) {
  const auto v = DrawHero();
  // Quad q starts at vertex 4 * q: feet at 0, body 4, wing 8, eye 12, power eye 16. In each quad
  // the first vertex is the frame's top-left and the third its bottom-right.
  ASSERT_EQ(v.size(), 20u);  // five quads
  // Facing left the frames stand as in the image: body pivot at the screen point (100, 380).
  EXPECT_EQ(At(v[0]), vq::vec2(103.0f, 398.0f));  // feet, top-left at the pivot + (3, 18)
  EXPECT_EQ(At(v[2]), vq::vec2(116.0f, 402.0f));
  // The body is 54 by 40 around its centre: 100 - 27 = 73 and 380 - 20 = 360, with the far corner
  // at 127 and 400.
  EXPECT_EQ(At(v[4]), vq::vec2(73.0f, 360.0f));  // body
  EXPECT_EQ(At(v[6]), vq::vec2(127.0f, 400.0f));
  EXPECT_EQ(At(v[12]), vq::vec2(83.0f, 365.0f));  // eye, pivot at the body's (13, 9)
  EXPECT_EQ(At(v[16]), vq::vec2(83.0f, 365.0f));  // power eye at the same place
  EXPECT_EQ(Uv(v[4]), vq::vec2(0.0f, 0.0f));
  // Texture coordinates are frame pixels divided by the image size, 128 by 64.
  EXPECT_EQ(Uv(v[6]), vq::vec2(54.0f / 128.0f, 40.0f / 64.0f));
  EXPECT_EQ(Uv(v[0]), vq::vec2(92.0f / 128.0f, 1.0f / 64.0f));
  EXPECT_EQ(Uv(v[8]), vq::vec2(75.0f / 128.0f, 1.0f / 64.0f));
  EXPECT_EQ(Uv(v[12]), vq::vec2(56.0f / 128.0f, 0.0f));
  EXPECT_EQ(Uv(v[16]), vq::vec2(64.0f / 128.0f, 0.0f));
  // At rest the wing is not turned: its shoulder (2, 6) at the pivot + (6, 6).
  EXPECT_EQ(At(v[8]), vq::vec2(104.0f, 380.0f));

  // Facing right everything mirrors about the pivot.
  hero.facingLeft = false;
  const auto m = DrawHero();
  ASSERT_EQ(m.size(), 20u);
  // A mirrored x is 200 less the old one: 103 becomes 97 and 116 becomes 84. Heights stay, so
  // vertex 0 is now the top-right on the screen.
  EXPECT_EQ(At(m[0]), vq::vec2(97.0f, 398.0f));
  EXPECT_EQ(At(m[2]), vq::vec2(84.0f, 402.0f));
  EXPECT_EQ(At(m[4]), vq::vec2(127.0f, 360.0f));
  EXPECT_EQ(At(m[6]), vq::vec2(73.0f, 400.0f));
  EXPECT_EQ(At(m[12]), vq::vec2(117.0f, 365.0f));
  EXPECT_EQ(Uv(m[4]), vq::vec2(0.0f, 0.0f));  // the texture is not flipped, the quad is
}

TEST_F(HeroDrawTest, TheWingTurnsTheSameWayInBothFacings) {
  struct Row { float timer, turn; };
  // The turn measured on the screen has the opposite sign to GetWingAngle: a timer of 1 gives -0.5
  // there and 0.5 here.
  const Row rows[] = {{1.0f, 0.5f}, {1.0f / 3.0f, -0.5f}};
  for (const Row& r : rows) {
    for (bool left : {true, false}) {
      hero.facingLeft = left;
      hero.wingTimer = r.timer;
      const auto v = DrawHero();
      ASSERT_EQ(v.size(), 20u);
      // The wing's top edge, from vertex 0 to 1, is the frame's width turned; mirrored it points back.
      const float sx = left ? 1.0f : -1.0f;
      // Multiplying both differences by sx points the mirrored edge to the right again, so the two
      // facings can be compared with the same expected turn.
      const float angle = std::atan2((v[9].y - v[8].y) * sx, (v[9].x - v[8].x) * sx);
      EXPECT_NEAR(angle, r.turn, 1e-5f) << r.timer << (left ? " left" : " right");
    }
  }
}

TEST_F(HeroDrawTest, EyesCrossfadeWithPower) {
  struct Row { float power; vq::u32 eye, powerEye; };
  // One eye's alpha is 1 - power and the other's is power. At 0.5 each is 127.5, rounded up to
  // 128.
  const Row rows[] = {{0.0f, 255, 0}, {0.5f, 128, 128}, {1.0f, 0, 255}};
  for (const Row& r : rows) {
    hero.power = r.power;
    const auto v = DrawHero();
    ASSERT_EQ(v.size(), 20u);
    // Feet, body and wing stay opaque white whatever the power is.
    for (int q : {0, 1, 2}) EXPECT_EQ(v[q * 4].colour.argb, 0xFFFFFFFFu) << r.power;
    EXPECT_EQ(v[12].colour.argb, (r.eye << 24) | 0xFFFFFFu) << r.power;
    EXPECT_EQ(v[16].colour.argb, (r.powerEye << 24) | 0xFFFFFFu) << r.power;
  }
}

TEST_F(HeroDrawTest, ASecondCopyWhileCrossingTheLeftEdge) {
  struct Row { float x; bool asleep; size_t quads; float firstPivot; };
  // The second copy appears while the body's left side, x - 27, is below 0: at 26.9 it does and at
  // exactly 27 it does not. Awake a copy is five quads, asleep a single one.
  const Row rows[] = {
      {10.7f, false, 10, 10.0f}, {-5.5f, false, 10, -5.0f}, {26.9f, false, 10, 26.0f},
      {27.0f, false, 5, 27.0f},  {10.7f, true, 2, 10.0f},   {26.9f, true, 2, 26.0f},
      {27.0f, true, 1, 27.0f},   {200.0f, true, 1, 200.0f},
  };
  for (const Row& r : rows) {
    hero.position.x = r.x;
    hero.asleep = r.asleep;
    const auto v = DrawHero();
    ASSERT_EQ(v.size(), r.quads * 4) << r.x;
    const size_t body = r.asleep ? 0 : 4;   // first vertex of the body quad in a copy
    const size_t copy = r.asleep ? 4 : 20;  // vertices per copy
    EXPECT_EQ(At(v[body]), vq::vec2(r.firstPivot - 27.0f, 360.0f)) << r.x;
    if (r.quads * 4 > copy) {
      // The copy stands exactly 640 to the right of the pixel-aligned pivot, so both halves of a
      // hero crossing the edge meet without a gap.
      EXPECT_EQ(At(v[copy + body]), vq::vec2(r.firstPivot + 640.0f - 27.0f, 360.0f)) << r.x;
    }
    if (r.asleep) {
      EXPECT_EQ(Uv(v[0]), vq::vec2(68.0f / 128.0f, 14.0f / 64.0f)) << r.x;
    }
  }
}

// One frame of the real rasteriser: standing and flying, at power 0 and 1, facing both ways.
TEST_F(HeroDrawTest, GoldenFrameStandingAndFlying) {
  struct Pose { float x, y; bool left; float power, wingTimer; bool inAir; };
  const Pose poses[] = {
      {60.0f, 20.0f, true, 0.0f, 0.0f, false},
      {140.0f, 20.0f, false, 1.0f, 0.0f, false},
      {220.0f, 70.0f, true, 0.0f, 0.8f, true},
      {300.0f, 70.0f, false, 1.0f, 0.3f, true},
  };
  vq::cLayer* layer = engine.BeginFrame(0xFF4A78B0u);
  layer->order = 3;
  layer->image = hero.image;
  layer->BeginOp();
  // One hero object serves for all four poses. Draw turns its current fields into vertices at
  // once, so changing them for the next pose leaves the earlier quads as they are.
  for (const Pose& p : poses) {
    hero.position = vq::vec2(p.x, p.y);
    hero.facingLeft = p.left;
    hero.power = p.power;
    hero.wingTimer = p.wingTimer;
    hero.inAir = p.inAir;
    hero.Draw(layer);
  }
  layer->EndOp();
  const auto frame = engine.EndFrame();
  // The area covers x 20 to 340 and y 300 to 410. Bodies reach from 33 to 327 across, the flying
  // ones start at 310 and the standing feet end at 402, so all four poses fit.
  const auto crop = vqtest::Crop(frame, 20, 300, 320, 110);
  EXPECT_TRUE(vqtest::MatchesGolden(crop, std::filesystem::path(VQ_TEST_DATA_DIR) / "hero_frame.argb",
                                    folder / "hero_frame.png"));
}

}  // namespace
