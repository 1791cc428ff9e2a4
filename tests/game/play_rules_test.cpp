// The rules of play: the stage table and its advance, power and its decay, the contact walk with its
// sounds, toxic and game over (one insertion into the best scores however many skulls hit), the keys.
#include <gtest/gtest.h>

#include <cmath>

#include "game_fixture.h"
#include "support/recording_sound.h"

namespace {

using gametest::GameTest;
using vqtest::RecordingSound;

struct PlayRules : GameTest {
  RecordingSound pillSound[3];
  RecordingSound toxicSound;

  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    ToPlay();
    for (int i = 0; i < 3; ++i) game->pillSounds[i] = &pillSound[i];
    game->toxicSound = &toxicSound;
    // Nothing spawns by itself: each test places what it needs.
    for (int& limit : game->pillField.pillLimit) limit = 0;
    game->pillField.skullLimit = 0;
    game->pillField.sleepLimit = 0;
    // The hero stands awake on the ground at x 300.
    game->hero.appeared = true;
    game->hero.position = vq::vec2(300, 20);
  }

  // An item in `slot`, alive and full size, counted as the pill field counts it.
  cPill& Place(int slot, ePillKind kind, const vq::vec2& pos, int colourType = 0) {
    cPill& p = game->pillField.items[slot];
    switch (kind) {
      case PILL_POWER:
        p.InitPowerPill(pos, colourType);
        ++game->pillField.pillCount[colourType];
        break;
      case PILL_SKULL:
        p.InitSkull(pos);
        p.birthDelay = 0.0f;
        ++game->pillField.skullCount;
        break;
      case PILL_SLEEP:
        p.InitSleepPill(pos);
        ++game->pillField.sleepCount;
        break;
    }
    p.state = PILL_ALIVE;
    p.scale = 1.0f;
    return p;
  }
  // An item touching the hero's body (not from above, so a skull hits rather than being stomped).
  cPill& AtHero(int slot, ePillKind kind, int colourType = 0) {
    return Place(slot, kind, game->hero.position + vq::vec2(0, 5), colourType);
  }
};

TEST_F(PlayRules, TheStageTableHoldsEveryEntryExactlyAsTuned) {
  const sStage expected[cGame::kStages] = {
      {0, 0, {10, 0, 0}, 1.0f, 0, 0},          {0, 0, {10, 7, 0}, 1.0f, 0, 0},
      {0, 0, {10, 7, 5}, 1.0f, 30, 1000},      {0, 3, {10, 7, 5}, 1.3f, 60, 0},
      {1, 3, {10, 7, 5}, 5.0f, 90, 5000},      {2, 1, {10, 10, 10}, 1.5f, 120, 6000},
      {3, 3, {10, 10, 10}, 2.0f, 160, 8000},   {4, 4, {10, 7, 5}, 2.3f, 190, 9000},
      {5, 5, {10, 7, 5}, 2.5f, 220, 10000},    {6, 6, {10, 10, 10}, 3.0f, 260, 12000},
      {7, 7, {10, 7, 5}, 4.0f, 290, 14000},    {8, 8, {7, 5, 0}, 5.0f, 320, 18000},
      {20, 20, {20, 20, 20}, 10.0f, 0, 0},
  };
  for (int s = 0; s < cGame::kStages; ++s) {
    SCOPED_TRACE(s);
    const sStage& e = game->stages[s];
    EXPECT_EQ(e.skullLimit, expected[s].skullLimit);
    EXPECT_EQ(e.sleepLimit, expected[s].sleepLimit);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(e.pillLimit[c], expected[s].pillLimit[c]);
    EXPECT_EQ(e.multiplier, expected[s].multiplier);
    EXPECT_EQ(e.tripNeeded, expected[s].tripNeeded);
    EXPECT_EQ(e.scoreNeeded, expected[s].scoreNeeded);

    game->SetStage(s);
    EXPECT_EQ(game->stage, s);
    EXPECT_EQ(game->hud.stage, s);
    EXPECT_EQ(game->hud.multiplier, expected[s].multiplier);
    EXPECT_EQ(game->pillField.skullLimit, expected[s].skullLimit);
    EXPECT_EQ(game->pillField.sleepLimit, expected[s].sleepLimit);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(game->pillField.pillLimit[c], expected[s].pillLimit[c]);
  }
  game->SetStage(13);
  EXPECT_EQ(game->stage, 12);
}

struct Advance {
  int stage;
  float power;
  int score;
  float trip;
  int expected;
};

TEST_F(PlayRules, EachStageAdvancesByItsOwnConditionOneStageAtATime) {
  const Advance cases[] = {
      {0, 0.5f, 0, 0, 1},
      {0, std::nextafter(0.5f, 0.0f), 0, 0, 0},
      {1, 0.95f, 0, 0, 2},
      {1, std::nextafter(0.95f, 0.0f), 999999, 999, 1},  // score and trip do not count at stage 1
      {1, 1.0f, 0, 0, 2},                                  // at most one stage per frame
      {2, 0, 1000, 30, 3},
      {2, 0, 1000, 29.9f, 2},
      {2, 0, 999, 30, 2},
      {3, 0, 0, 60, 4},
      {3, 0, 0, 59.9f, 3},
      {4, 0, 5000, 90, 5},
      {11, 0, 18000, 320, 12},
      {11, 1.0f, 17999, 1000, 11},
      {12, 1.0f, 999999, 9999, 12},
  };
  for (const Advance& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stage " << c.stage << " power " << c.power << " score " << c.score
                                      << " trip " << c.trip);
    game->SetStage(c.stage);
    game->hud.levelUpTimer = 0.0f;
    game->power = c.power;
    game->hud.score = c.score;
    game->trip = c.trip;
    game->CheckStageAdvance();
    EXPECT_EQ(game->stage, c.expected);
    EXPECT_EQ(game->hud.stage, c.expected);
    EXPECT_EQ(game->hud.levelUpTimer, c.expected != c.stage ? 1.0f : 0.0f);
  }
}

TEST_F(PlayRules, PowerClimbsToItsTargetAtATenthPerSecondThenDecaysWithTheTargetFollowing) {
  game->powerTarget = 0.15f;
  for (int i = 0; i < 6; ++i) game->UpdatePlay(0.25f);
  EXPECT_NEAR(game->power, 0.15f, 1e-6f);
  game->UpdatePlay(0.25f);
  EXPECT_EQ(game->power, game->powerTarget);
  const float top = game->power;
  for (int i = 0; i < 4; ++i) game->UpdatePlay(0.25f);
  EXPECT_NEAR(game->power, top - 0.01f, 1e-6f);
  EXPECT_EQ(game->powerTarget, game->power);
}

TEST_F(PlayRules, ASleepingHeroLosesPowerAtThreeTenthsPerSecond) {
  game->power = game->powerTarget = 1.0f;
  game->hero.asleep = true;
  game->UpdatePlay(1.0f);
  EXPECT_NEAR(game->power, 0.7f, 1e-6f);
  EXPECT_EQ(game->powerTarget, game->power);
  for (int i = 0; i < 3; ++i) game->UpdatePlay(1.0f);
  EXPECT_EQ(game->power, 0.0f);
}

TEST_F(PlayRules, TripIsPowerIntegratedOverPlayTime) {
  game->power = game->powerTarget = 0.5f;
  game->UpdatePlay(2.0f);
  const float power = game->power;  // after this frame's decay
  EXPECT_EQ(game->trip, 2.0f * power);
}

TEST_F(PlayRules, AnEatenPowerPillRaisesTheTargetShowsStarsAndPansItsSound) {
  struct Pan {
    float x;
    int colourType;
    float effect;
    float pan;
  };
  const Pan cases[] = {{480, 0, 0.02f, 0.5f}, {160, 1, 0.07f, -0.5f}, {320, 2, 0.15f, 0.0f}};
  for (const Pan& c : cases) {
    SCOPED_TRACE(c.x);
    game->hero.position = vq::vec2(c.x, 20);
    game->power = game->powerTarget = 0.0f;
    RecordingSound& sound = pillSound[c.colourType];
    sound.Clear();
    cPill& pill = AtHero(0, PILL_POWER, c.colourType);
    pill.position = vq::vec2(c.x, 25);
    const int scoreBefore = game->hud.score;
    game->UpdatePlay(0.001f);
    EXPECT_EQ(game->powerTarget, c.effect);
    EXPECT_EQ(sound.calls, (std::vector<RecordingSound::Call>{{"Play", 0}, {"SetPan", c.pan}}));
    EXPECT_EQ(pill.state, PILL_VANISHING);
    EXPECT_GT(game->hud.score, scoreBefore);
    int stars = 0;
    for (const sParticle& p : game->particles.particles) stars += p.life > 0 && p.kind == PARTICLE_STAR;
    EXPECT_EQ(stars, 10);
    game->particles.Reset();
    pill.Clear();
  }
}

TEST_F(PlayRules, ThePowerTargetIsCappedAtOne) {
  game->power = game->powerTarget = 0.9f;
  AtHero(0, PILL_POWER, 2);
  game->UpdatePlay(0.001f);
  EXPECT_EQ(game->powerTarget, 1.0f);
}

TEST_F(PlayRules, APillEatenAsleepOrAfterASleepPillInTheSameWalkLeavesThePowerTarget) {
  AtHero(3, PILL_SLEEP);
  AtHero(7, PILL_POWER, 2);
  game->UpdatePlay(0.001f);
  EXPECT_TRUE(game->hero.asleep);
  EXPECT_EQ(game->powerTarget, 0.0f);
  EXPECT_EQ(pillSound[2].Count("Play"), 1);  // stars, sound and score all the same
  EXPECT_GT(game->hud.score, 0);
  EXPECT_EQ(game->pillField.items[3].state, PILL_VANISHING);
  EXPECT_EQ(game->pillField.items[7].state, PILL_VANISHING);
}

TEST_F(PlayRules, TheFourthSkullHitLeavesToxicAtFourFifthsAndTheFifthEndsTheGame) {
  const float levels[] = {0.1f, 0.2f, 0.3f, 0.4f};
  for (int hit = 0; hit < 4; ++hit) {
    SCOPED_TRACE(hit);
    AtHero(hit, PILL_SKULL);
    game->UpdatePlay(0.001f);
    EXPECT_EQ(game->mode, MODE_PLAY);
    EXPECT_FLOAT_EQ(game->toxic, 0.2f * (float)(hit + 1));
    EXPECT_FLOAT_EQ(game->toxicBubbles.targetLevel, levels[hit]);
    EXPECT_EQ(game->toxicBubbles.level, 1.0f);
  }
  EXPECT_EQ(toxicSound.Count("Play"), 4);
  AtHero(4, PILL_SKULL);
  game->UpdatePlay(0.001f);
  EXPECT_EQ(game->toxic, 1.0f);
  EXPECT_EQ(game->mode, MODE_GAME_OVER);
  EXPECT_EQ(game->toxicBubbles.targetLevel, 1.0f);
  EXPECT_EQ(toxicSound.Describe(), "Play, Play, Play, Play, Play");  // no pan, no pitch
}

TEST_F(PlayRules, TwoSkullsEndingTheGameInOneWalkInsertTheScoreOnce) {
  const char* names[] = {"AAA", "BBB", "CCC"};
  const int scores[] = {500, 300, 100};
  for (int i = 0; i < 3; ++i) {
    game->hud.bestNames[i] = names[i];
    game->hud.bestScores[i] = scores[i];
  }
  game->hud.score = 400;
  game->toxic = 0.8f;
  AtHero(10, PILL_SKULL);
  AtHero(11, PILL_SKULL);
  AtHero(12, PILL_POWER, 1);  // the walk goes on after game over: later pills still count
  game->UpdatePlay(0.001f);

  EXPECT_EQ(game->mode, MODE_GAME_OVER);
  EXPECT_EQ(game->bestPlace, 1);
  EXPECT_EQ(game->hud.bestScores[0], 500);
  EXPECT_EQ(game->hud.bestScores[1], 400);
  EXPECT_EQ(game->hud.bestScores[2], 300);
  EXPECT_EQ(game->hud.bestNames[1], "");
  EXPECT_EQ(game->hud.bestNames[2], "BBB");
  EXPECT_EQ(toxicSound.Describe(), "Play, Play");
  EXPECT_EQ(game->toxicBubbles.targetLevel, 1.0f);
  EXPECT_EQ(game->toxicBubbles.level, 1.0f);
  EXPECT_EQ(pillSound[1].Count("Play"), 1);
  EXPECT_EQ(game->powerTarget, 0.07f);
  // The score the pill added after the game ended is the score the game-over screen shows; the table
  // holds the score at the moment the game ended.
  EXPECT_GT(game->hud.score, 400);
}

TEST_F(PlayRules, ASkullInItsBirthDelayIsPassedThrough) {
  cPill& skull = AtHero(0, PILL_SKULL);
  skull.birthDelay = 2.0f;
  game->UpdatePlay(0.001f);
  EXPECT_EQ(game->toxic, 0.0f);
  EXPECT_EQ(toxicSound.Count("Play"), 0);
}

TEST_F(PlayRules, ThePlayKeysReachTheHeroOnceAndEscapeStartsTheQuitFade) {
  game->hero.appeared = false;
  Press(0x25);
  EXPECT_TRUE(game->hero.appeared);
  EXPECT_TRUE(game->hero.keys[HERO_KEY_LEFT]);
  Input(Key(0x25, false));
  EXPECT_FALSE(game->hero.keys[HERO_KEY_LEFT]);
  Press(0x27, /*repeat=*/true);  // auto-repeats do nothing
  EXPECT_FALSE(game->hero.keys[HERO_KEY_RIGHT]);
  Press(0x27);
  EXPECT_TRUE(game->hero.keys[HERO_KEY_RIGHT]);
  Press(0x26);
  EXPECT_TRUE(game->hero.keys[HERO_KEY_JUMP]);
  Input(Button(1));
  Press('A');
  Press(0x1B, /*repeat=*/true);
  EXPECT_FALSE(game->quitting);
  Press(0x1B);
  EXPECT_TRUE(game->quitting);
  game->Update(0.5f);
  Press(0x1B);
  EXPECT_EQ(game->quitFade, 0.5f);
}

// A spectrum that always reads, or never: enough to steer the beat road.
struct ScriptedMusic : vq::iMusic {
  bool reads = true;
  void Release() override {}
  bool GetFFT(float* out) override {
    if (reads)
      for (int i = 0; i < 256; ++i) out[i] = 0.0f;
    return reads;
  }
  void SetVolume(float) override {}
  void Play() override {}
  void Pause() override {}
  void Stop() override {}
};

TEST_F(PlayRules, TheSceneryGetsABeatExactlyWhenTheDetectorHoldsOne) {
  ScriptedMusic spectrum;
  vq::iMusic* music = game->tracks[2].music;
  game->tracks[2].music = &spectrum;
  game->beatDetector.timer = 100.0f;  // no sample is due: only the pulse's decay runs
  game->beatDetector.smooth = 0.25f;

  // A pulse of exactly 1.0 that a zero-length frame does not decay: the scenery flashes.
  game->beatDetector.beat = 1.0f;
  game->UpdatePlay(0.0f);
  EXPECT_EQ(game->scenery.flash, 1.0f);

  // A frame that decays the pulse below 1.0 gives no beat.
  game->scenery.flash = 0.0f;
  game->UpdatePlay(0.01f);
  EXPECT_LT(game->beatDetector.beat, 1.0f);
  EXPECT_EQ(game->scenery.flash, 0.0f);

  // A failed spectrum read leaves the detector as it was, pulse 1.0 included, and calls no beat.
  spectrum.reads = false;
  game->beatDetector.beat = 1.0f;
  const float timer = game->beatDetector.timer;
  game->UpdatePlay(0.01f);
  EXPECT_EQ(game->beatDetector.beat, 1.0f);
  EXPECT_EQ(game->beatDetector.timer, timer);
  EXPECT_EQ(game->scenery.flash, 0.0f);
  game->tracks[2].music = music;
}

}  // namespace
