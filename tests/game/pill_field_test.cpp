// The pill field: the spawn clock, placing against the stage's limits at uncrowded spots, a skull's
// birth and attack with their rings, the contact walk with the real hero, the sounds through
// recording sounds in the registry, and the drawing of the items in slot order.
#include "pill_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "hero.h"
#include "hud.h"
#include "particles.h"
#include "resources.h"
#include "rings.h"
#include "support/fixture.h"
#include "support/game_data.h"
#include "support/recording_sound.h"
#include "world.h"

namespace {

using vqtest::RecordingSound;

std::string PlayPan(std::initializer_list<float> pans) {
  RecordingSound s;
  for (float p : pans) {
    s.Play();
    s.SetPan(p);
  }
  return s.Describe();
}

constexpr unsigned kSeed = 777u;

// The first seed from kSeed on whose first two candidates of the given band lie more than 80 pixels
// apart in x, and those candidates as drawn.
struct TwoCandidates {
  unsigned seed;
  vq::vec2 first, second;
};
TwoCandidates FarApartCandidates(float bandBase) {
  for (unsigned seed = kSeed;; ++seed) {
    vq::SeedRandom(seed);
    TwoCandidates c{seed, {}, {}};
    c.first.x = vq::RandomRange(20.0f, 620.0f);
    c.first.y = vq::RandomRange(0.0f, 50.0f) + 50.0f + bandBase;
    c.second.x = vq::RandomRange(20.0f, 620.0f);
    c.second.y = vq::RandomRange(0.0f, 50.0f) + 50.0f + bandBase;
    if (std::fabs(c.second.x - c.first.x) > 80.0f) return c;
  }
}
constexpr vq::u32 kBlack = 0xFF000000u;

class PillFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_resources = new cResourceManager(nullptr);
    g_resources->sounds["warning"] = &warning;
    g_resources->sounds["born"] = &born;
    g_resources->sounds["attack"] = &attack;
    vq::SeedRandom(kSeed);
    particles.Reset();
    rings.Reset();
    hud.Reset();
    field.Load(&particles, &rings, &hud);
    field.Reset();
    hero.hud = &hud;
    hero.particles = &particles;
  }
  void TearDown() override {
    delete g_resources;
    g_resources = nullptr;
  }

  // One play frame of the field as the game runs it: the clock, the update, the walk, the tracking.
  void Beat() {
    field.TickSpawnClock(0.5f);
    field.Update(0.5f);
  }
  // The contact walk as the play rules run it; the slots of the reported items, each killed.
  std::vector<int> Walk() {
    std::vector<int> reported;
    int i = 0;
    do {
      cPill* item = nullptr;
      i = field.CollideHero(hero, i, &item);
      if (item) {
        reported.push_back(static_cast<int>(item - field.items));
        item->Kill();
      }
    } while (i < cPillField::kSlots);
    return reported;
  }
  // Puts an item into `slot` and lets it grow to full size (a skull is born first).
  cPill& Place(int slot, ePillKind kind, const vq::vec2& pos, int colourType = 0) {
    cPill& p = field.items[slot];
    if (kind == PILL_POWER) p.InitPowerPill(pos, colourType);
    if (kind == PILL_SKULL) {
      p.InitSkull(pos);
      p.Update(3.0f);
    }
    if (kind == PILL_SLEEP) p.InitSleepPill(pos);
    p.Update(0.1f);
    EXPECT_EQ(p.state, PILL_ALIVE);
    return p;
  }
  std::vector<const cRing*> LiveRings() const {
    std::vector<const cRing*> live;
    for (const cRing& r : rings.rings)
      if (!r.free) live.push_back(&r);
    return live;
  }
  int LiveItems() const {
    int n = 0;
    for (const cPill& p : field.items) n += p.state != PILL_FREE;
    return n;
  }

  RecordingSound warning, born, attack;
  cParticles particles;
  cRingPool rings;
  cHud hud;
  cPillField field{};
  cHero hero;
};

TEST_F(PillFieldTest, SpawnClockBeatsTwiceASecondAndRunsOnAcrossGames) {
  EXPECT_EQ(field.spawnClock, 0.25f);
  field.TickSpawnClock(0.25f);
  EXPECT_FALSE(field.spawnBeat);
  field.TickSpawnClock(0.125f);  // 0.25 + 0.5 + 0.25 reaches 1 exactly
  EXPECT_TRUE(field.spawnBeat);
  EXPECT_EQ(field.spawnClock, 0.0f);
  field.TickSpawnClock(0.25f);
  EXPECT_FALSE(field.spawnBeat);
  EXPECT_EQ(field.spawnClock, 0.5f);

  // A frame of 1.5 s leaves a backlog: one beat per tick until the clock is below 1 again.
  field.TickSpawnClock(1.5f);
  EXPECT_TRUE(field.spawnBeat);
  EXPECT_EQ(field.spawnClock, 2.5f);
  field.TickSpawnClock(0.0f);
  EXPECT_TRUE(field.spawnBeat);
  // A new game drops the whole beats still owed but keeps the fraction.
  field.Reset();
  EXPECT_FALSE(field.spawnBeat);
  EXPECT_EQ(field.spawnClock, 0.5f);
}

TEST_F(PillFieldTest, NothingIsPlacedWithoutLimits) {
  for (int i = 0; i < 10; ++i) Beat();
  EXPECT_EQ(LiveItems(), 0);
  EXPECT_TRUE(born.calls.empty());
  EXPECT_TRUE(warning.calls.empty());
}

// Stage 0 allows ten pills of colour type 0: one per beat, in the band 50 to 100, up to ten.
TEST_F(PillFieldTest, StageZeroFillsUpToTenPillsOneABeat) {
  field.pillLimit[0] = 10;
  field.Update(0.5f);  // no beat yet
  EXPECT_EQ(LiveItems(), 0);
  for (int beat = 1; beat <= 12; ++beat) {
    Beat();
    EXPECT_EQ(field.pillCount[0], std::min(beat, 10)) << beat;
    EXPECT_EQ(LiveItems(), std::min(beat, 10)) << beat;
  }
  for (int i = 0; i < 10; ++i) {
    const cPill& p = field.items[i];
    EXPECT_EQ(p.kind, PILL_POWER);
    EXPECT_EQ(p.colourType, 0);
    EXPECT_EQ(p.state, PILL_ALIVE);
    EXPECT_TRUE(p.position.x >= 20 && p.position.x <= 620 && p.position.y >= 50 && p.position.y <= 100)
        << p.position.x << "," << p.position.y;
  }
  EXPECT_EQ(born.calls.size(), 20u);
}

// A beat adds at most one item of each group, in the order colour 0, 1, 2, skull, sleep pill, each
// with its burst or warning mark and its sound panned to the spot.
TEST_F(PillFieldTest, BeatPlacesOneOfEachGroupUpToItsLimit) {
  field.pillLimit[0] = 2;
  field.pillLimit[1] = 1;
  field.pillLimit[2] = 1;
  field.skullLimit = 1;
  field.sleepLimit = 1;
  field.TickSpawnClock(0.5f);
  field.Update(0.0f);
  const ePillKind kinds[5] = {PILL_POWER, PILL_POWER, PILL_POWER, PILL_SKULL, PILL_SLEEP};
  const float low[5] = {50, 180, 310, 50, 150};
  const float high[5] = {100, 230, 360, 350, 350};
  std::vector<float> bornPans;
  for (int i = 0; i < 5; ++i) {
    const cPill& p = field.items[i];
    EXPECT_EQ(p.state, PILL_APPEARING) << i;
    EXPECT_EQ(p.kind, kinds[i]) << i;
    if (i < 3) {
      EXPECT_EQ(p.colourType, i);
    }
    EXPECT_TRUE(p.position.y >= low[i] && p.position.y <= high[i]) << i << ": " << p.position.y;
    if (i != 3) bornPans.push_back((p.position.x - 320.0f) / 320.0f);
  }
  EXPECT_EQ(LiveItems(), 5);
  EXPECT_EQ(field.pillCount[0] + field.pillCount[1] + field.pillCount[2], 3);
  EXPECT_EQ(field.skullCount, 1);
  EXPECT_EQ(field.sleepCount, 1);

  // The pans are taken from the spot as drawn; the items sit on the nearest whole pixels.
  ASSERT_EQ(born.calls.size(), 8u);
  ASSERT_EQ(warning.calls.size(), 2u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(born.calls[2 * k].name, "Play");
    EXPECT_NEAR(born.calls[2 * k + 1].value, bornPans[k], 0.5f / 320.0f);
  }
  EXPECT_EQ(warning.calls[0].name, "Play");
  EXPECT_NEAR(warning.calls[1].value, (field.items[3].position.x - 320.0f) / 320.0f, 0.5f / 320.0f);

  // Four bursts of five pieces (black, the sleep pill's purple) and one warning mark at the skull.
  int black = 0, purple = 0, marks = 0;
  for (const sParticle& s : particles.particles) {
    if (s.life <= 0.0f) continue;
    if (s.kind == PARTICLE_DEBRIS && s.colour.argb == kBlack) ++black;
    if (s.kind == PARTICLE_DEBRIS && s.colour.argb == 0xFF690C7Au) ++purple;
    if (s.kind == PARTICLE_WARNING_MARK) {
      ++marks;
      EXPECT_NEAR(s.pos.x, field.items[3].position.x, 0.5f);
      EXPECT_NEAR(s.pos.y, 400.0f - field.items[3].position.y, 0.5f);
    }
  }
  EXPECT_EQ(black, 15);
  EXPECT_EQ(purple, 5);
  EXPECT_EQ(marks, 1);

  // The next beat adds only the second pill of colour type 0; then the field is full.
  Beat();
  EXPECT_EQ(LiveItems(), 6);
  EXPECT_EQ(field.items[5].colourType, 0);
  Beat();
  EXPECT_EQ(LiveItems(), 6);
  EXPECT_EQ(field.pillCount[0], 2);
}

// A lowered limit leaves the items already there.
TEST_F(PillFieldTest, LoweredLimitKeepsItemsAlreadyPlaced) {
  field.pillLimit[0] = 3;
  for (int i = 0; i < 3; ++i) Beat();
  field.pillLimit[0] = 1;
  Beat();
  EXPECT_EQ(LiveItems(), 3);
  EXPECT_EQ(field.pillCount[0], 3);
}

// The spot is the first uncrowded candidate, each drawing x before its height.
TEST_F(PillFieldTest, SpotIsTheFirstUncrowdedCandidate) {
  const TwoCandidates c = FarApartCandidates(130.0f);
  const unsigned seed = c.seed;
  const float x1 = c.first.x, y1 = c.first.y, x2 = c.second.x, y2 = c.second.y;

  // Uncrowded: the first candidate.
  vq::SeedRandom(seed);
  field.pillLimit[1] = 1;
  Beat();
  EXPECT_EQ(field.items[0].position, vq::vec2(std::nearbyint(x1), std::nearbyint(y1)));

  // With an item 20 pixels from the first candidate, the second one is taken.
  field.Reset();
  Place(0, PILL_SLEEP, vq::vec2(x1 + 20.0f, y1));
  vq::SeedRandom(seed);
  field.pillLimit[1] = 1;
  Beat();
  EXPECT_EQ(field.items[1].position, vq::vec2(std::nearbyint(x2), std::nearbyint(y2)));

  // 25 pixels is far enough (625 is not below 600).
  field.Reset();
  Place(0, PILL_SLEEP, vq::vec2(0, 0)).position = vq::vec2(x1 + 25.0f, y1);
  vq::SeedRandom(seed);
  field.pillLimit[1] = 1;
  Beat();
  EXPECT_EQ(field.items[1].position, vq::vec2(std::nearbyint(x1), std::nearbyint(y1)));
}

// Vanishing items crowd a spot too, and so does the hero once a contact walk has seen it; the
// hero's place after Reset, (1000, 1000), crowds nothing on the field.
TEST_F(PillFieldTest, VanishingItemsAndTheHeroCrowdSpots) {
  const TwoCandidates c = FarApartCandidates(0.0f);
  const unsigned seed = c.seed;
  const float x1 = c.first.x, y1 = c.first.y, x2 = c.second.x, y2 = c.second.y;

  Place(0, PILL_SLEEP, vq::vec2(x1, y1 - 20.0f)).Kill();
  vq::SeedRandom(seed);
  field.pillLimit[0] = 1;
  Beat();
  EXPECT_EQ(field.items[1].position, vq::vec2(std::nearbyint(x2), std::nearbyint(y2)));

  field.Reset();
  hero.position = vq::vec2(x1 + 39.0f, y1);
  cPill* item = nullptr;
  field.CollideHero(hero, 0, &item);
  EXPECT_EQ(field.heroPosition, hero.position);
  vq::SeedRandom(seed);
  field.pillLimit[0] = 1;
  Beat();
  EXPECT_EQ(field.items[0].position, vq::vec2(std::nearbyint(x2), std::nearbyint(y2)));
}

// When all 100 candidates are crowded the last one is used anyway.
TEST_F(PillFieldTest, HundredthCrowdedCandidateIsTakenAnyway) {
  // Sleep pills every 30 pixels over the band of colour type 2 (310 to 360): every spot is within 22.
  int slot = 0;
  for (float x = 20; x <= 620; x += 30)
    for (float y = 310; y <= 370; y += 30) Place(slot++, PILL_SLEEP, vq::vec2(x, y));
  vq::SeedRandom(kSeed);
  vq::vec2 last;
  for (int i = 0; i < 100; ++i) {
    const float x = vq::RandomRange(20.0f, 620.0f);
    last = vq::vec2(x, vq::RandomRange(0.0f, 50.0f) + 50.0f + 260.0f);
  }
  vq::SeedRandom(kSeed);
  field.pillLimit[2] = 1;
  Beat();
  EXPECT_EQ(field.items[slot].kind, PILL_POWER);
  EXPECT_EQ(field.items[slot].colourType, 2);
  EXPECT_EQ(field.items[slot].position, vq::vec2(std::nearbyint(last.x), std::nearbyint(last.y)));
}

// Many beats over several seeds: every new item keeps its distance from all the others and from the
// hero, as long as free spots are easy to find.
TEST_F(PillFieldTest, SpawningStaysOffCrowdedSpots) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    field.Reset();
    vq::SeedRandom(seed);
    hero.position = vq::vec2(320, 75);
    cPill* item = nullptr;
    field.CollideHero(hero, 0, &item);
    field.pillLimit[0] = 10;
    field.pillLimit[1] = 10;
    field.sleepLimit = 10;
    field.skullLimit = 10;
    for (int i = 0; i < 10; ++i) Beat();
    ASSERT_EQ(LiveItems(), 40);
    for (int a = 0; a < 40; ++a) {
      const vq::vec2 pa = field.items[a].position;
      EXPECT_GE((pa - hero.position).Length(), 39.0f) << seed << " item " << a;
      for (int b = 0; b < a; ++b) {
        const vq::vec2 d = pa - field.items[b].position;
        EXPECT_GE(d.x * d.x + d.y * d.y, 540.0f) << seed << " items " << a << ", " << b;
      }
    }
  }
}

// No free slot: nothing is placed, the pill sounds still play and the counts stay.
TEST_F(PillFieldTest, FullSlotsPlaceNothingButThePillSoundStillPlays) {
  for (int i = 0; i < cPillField::kSlots; ++i) Place(i, PILL_SLEEP, vq::vec2(-500.0f - i * 30, 0)).Kill();
  field.pillLimit[0] = 1;
  field.skullLimit = 1;
  field.TickSpawnClock(0.5f);
  field.Update(0.0f);
  EXPECT_EQ(field.pillCount[0], 0);
  EXPECT_EQ(field.skullCount, 0);
  EXPECT_EQ(born.calls.size(), 2u);
  EXPECT_TRUE(warning.calls.empty());
}

// ---------------------------------------------------------------------------------------------
// Birth and attack

TEST_F(PillFieldTest, SkullIsBornAfterThreeSecondsWithABurstAndTheBornSound) {
  field.skullLimit = 1;
  field.TickSpawnClock(0.5f);
  field.Update(0.0f);
  const cPill& skull = field.items[0];
  ASSERT_EQ(skull.kind, PILL_SKULL);
  particles.Reset();
  for (int i = 0; i < 5; ++i) field.Update(0.5f);
  EXPECT_EQ(skull.birthDelay, 0.5f);
  EXPECT_TRUE(born.calls.empty());
  field.Update(0.5f);
  EXPECT_EQ(born.Describe(), "Play") << "no pan at a birth";
  int pieces = 0;
  for (const sParticle& s : particles.particles) {
    if (s.life > 0.0f && s.kind == PARTICLE_DEBRIS && s.colour.argb == kBlack) {
      ++pieces;
      EXPECT_EQ(s.pos, WorldToScreen(skull.position));
    }
  }
  EXPECT_EQ(pieces, 5);
  field.Update(0.1f);
  EXPECT_EQ(skull.state, PILL_ALIVE);
  EXPECT_EQ(born.calls.size(), 1u);
}

// Within 100 pixels a born skull starts its attack with a growing black ring; it chases the hero
// for 3 seconds (a timer landing on 0 keeps it one frame more) and ends with a shrinking ring.
TEST_F(PillFieldTest, SkullAttackStartsAndEndsWithRings) {
  cPill& near = Place(0, PILL_SKULL, vq::vec2(180, 20));
  cPill& far = Place(1, PILL_SKULL, vq::vec2(201, 20));
  cPill& unborn = field.items[2];
  unborn.InitSkull(vq::vec2(150, 20));
  field.skullCount = 3;
  const vq::vec2 heroPos(101, 20);
  field.TrackHero(heroPos);
  EXPECT_TRUE(near.attacking);
  EXPECT_EQ(near.attackTimer, 3.0f);
  EXPECT_EQ(near.target, heroPos);
  EXPECT_FALSE(far.attacking) << "exactly 100 away";
  EXPECT_FALSE(unborn.attacking);
  std::vector<const cRing*> live = LiveRings();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0]->position, vq::vec2(180, 380));
  EXPECT_EQ(live[0]->colour.argb, kBlack);
  EXPECT_EQ(live[0]->size, 30.0f);
  EXPECT_EQ(live[0]->rate, 5.0f);
  rings.Reset();

  for (int frame = 1; frame <= 6; ++frame) {
    field.Update(0.5f);
    EXPECT_TRUE(near.attacking) << frame;
    EXPECT_EQ(near.position, vq::vec2(180.0f - 10.0f * frame, 20)) << frame;
    EXPECT_TRUE(LiveRings().empty()) << frame;
  }
  EXPECT_EQ(near.attackTimer, 0.0f);
  field.Update(0.5f);
  EXPECT_FALSE(near.attacking);
  EXPECT_EQ(near.position, vq::vec2(110, 20)) << "it still moves in the frame its attack ends";
  live = LiveRings();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0]->position, vq::vec2(110, 380));
  EXPECT_EQ(live[0]->rate, -5.0f);
  EXPECT_EQ(live[0]->size, 30.0f);
  EXPECT_EQ(far.position, vq::vec2(201, 20));
}

// An attacking skull follows the hero: TrackHero moves its target every frame.
TEST_F(PillFieldTest, AttackingSkullFollowsTheHero) {
  cPill& skull = Place(0, PILL_SKULL, vq::vec2(200, 100));
  cPill& pill = Place(1, PILL_POWER, vq::vec2(400, 100));
  cPill& sleep = Place(2, PILL_SLEEP, vq::vec2(300, 300));
  sleep.target = vq::vec2(-1, -1);
  field.TrackHero(vq::vec2(150, 100));
  field.TrackHero(vq::vec2(200, 50));
  EXPECT_EQ(skull.target, vq::vec2(200, 50));
  EXPECT_EQ(pill.target, vq::vec2(200, 50));
  EXPECT_EQ(sleep.target, vq::vec2(-1, -1));
  EXPECT_EQ(LiveRings().size(), 1u) << "one attack, one ring";
  field.Update(0.5f);
  EXPECT_EQ(skull.position, vq::vec2(200, 90));
}

// ---------------------------------------------------------------------------------------------
// The contact walk, with the hero standing awake at (100, 20) facing left

TEST_F(PillFieldTest, WalkReportsEachTouchingItemOnceInSlotOrder) {
  hero.position = vq::vec2(100, 20);
  hero.facingLeft = true;
  Place(0, PILL_SLEEP, vq::vec2(300, 200));         // far away
  Place(1, PILL_POWER, vq::vec2(110, 25), 1);       // touching
  Place(3, PILL_SKULL, vq::vec2(120, 15));          // touching, the hero on the ground: a hit
  Place(4, PILL_SLEEP, vq::vec2(95, 30));           // touching
  Place(5, PILL_POWER, vq::vec2(100, 20), 0).Kill();  // vanishing: no contact
  field.items[6].InitSkull(vq::vec2(105, 20));      // in its birth delay: the hero passes through
  Place(7, PILL_POWER, vq::vec2(133, 15), 2);       // 11 from R1, radius 10: not touching
  field.pillCount[0] = 1;
  field.pillCount[1] = 1;
  field.pillCount[2] = 1;
  field.skullCount = 2;
  field.sleepCount = 2;

  cPill* item = &field.items[100];  // the walk sets it to null first
  EXPECT_EQ(field.CollideHero(hero, 0, &item), 2);
  EXPECT_EQ(item, &field.items[1]);
  EXPECT_EQ(field.CollideHero(hero, 2, &item), 4);
  EXPECT_EQ(item, &field.items[3]);
  EXPECT_EQ(field.CollideHero(hero, 4, &item), 5);
  EXPECT_EQ(item, &field.items[4]);
  EXPECT_EQ(field.CollideHero(hero, 5, &item), 121);
  EXPECT_EQ(item, nullptr);

  // The counts are lowered by the walk itself; the power pill's points and pop-up are given here.
  EXPECT_EQ(field.pillCount[0], 1);
  EXPECT_EQ(field.pillCount[1], 0);
  EXPECT_EQ(field.pillCount[2], 1);
  EXPECT_EQ(field.skullCount, 1);
  EXPECT_EQ(field.sleepCount, 1);
  EXPECT_EQ(hud.score, 5);
  EXPECT_EQ(hud.popups[0].kind, POPUP_SCORE);
  EXPECT_EQ(hud.popups[0].x, 110.0f);
  EXPECT_EQ(hud.popups[0].y, 375.0f);
  EXPECT_EQ(hero.missStreak, 1);
  EXPECT_EQ(field.items[6].state, PILL_APPEARING);
  EXPECT_TRUE(attack.calls.empty());
}

// The play rules' loop kills what it is handed, so a second walk in the same frame finds nothing.
TEST_F(PillFieldTest, WalkAsThePlayRulesRunItSettlesEachItemOnce) {
  hero.position = vq::vec2(100, 20);
  hero.facingLeft = true;
  Place(2, PILL_POWER, vq::vec2(110, 25), 0);
  Place(9, PILL_SLEEP, vq::vec2(95, 30));
  Place(119, PILL_POWER, vq::vec2(90, 10), 0);
  field.pillCount[0] = 2;
  field.sleepCount = 1;
  EXPECT_EQ(Walk(), (std::vector<int>{2, 9, 119}));
  EXPECT_EQ(Walk(), std::vector<int>{});
  EXPECT_EQ(field.pillCount[0], 0);
  EXPECT_EQ(field.sleepCount, 0);
  EXPECT_EQ(hud.score, 2);
}

TEST_F(PillFieldTest, StartAtOrPastTheLastSlotEndsTheWalk) {
  hero.position = vq::vec2(100, 20);
  Place(0, PILL_SLEEP, vq::vec2(100, 20));
  for (int start : {120, 121, 130}) {
    cPill* item = &field.items[0];
    hero.position = vq::vec2(static_cast<float>(start), 20);
    EXPECT_EQ(field.CollideHero(hero, start, &item), start + 1);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(field.heroPosition, hero.position);
  }
}

// Two skulls come down under a falling hero: both stomped, each with the attack sound panned to it,
// neither reported; the sleep pill after them is.
TEST_F(PillFieldTest, StompedSkullsAreSettledAndNeverReported) {
  hero.position = vq::vec2(100, 60);
  hero.facingLeft = true;
  hero.inAir = true;
  hero.verticalSpeed = -50.0f;
  Place(0, PILL_SKULL, vq::vec2(110, 35));
  Place(1, PILL_SKULL, vq::vec2(96, 33));
  Place(2, PILL_SLEEP, vq::vec2(100, 70));
  field.skullCount = 2;
  field.sleepCount = 1;
  EXPECT_EQ(Walk(), std::vector<int>{2});
  EXPECT_EQ(field.items[0].state, PILL_VANISHING);
  EXPECT_EQ(field.items[1].state, PILL_VANISHING);
  EXPECT_EQ(field.skullCount, 0);
  EXPECT_EQ(field.sleepCount, 0);
  EXPECT_EQ(attack.Describe(), PlayPan({(110.0f - 320.0f) / 320.0f, (96.0f - 320.0f) / 320.0f}));
  EXPECT_EQ(hero.verticalSpeed, 100.0f);
  EXPECT_EQ(hero.stompStreak, 2);
  EXPECT_EQ(hero.missStreak, 0);
}

// A skull killed by a contact is still attacked by TrackHero in the same frame: a growing ring
// shows at it, but it never moves and is gone before a shrinking ring could follow.
TEST_F(PillFieldTest, KilledSkullNearTheHeroGetsAnAttackRingButNoEnd) {
  hero.position = vq::vec2(100, 20);
  hero.facingLeft = true;
  cPill& skull = Place(0, PILL_SKULL, vq::vec2(120, 15));
  field.skullCount = 1;
  EXPECT_EQ(Walk(), std::vector<int>{0});
  field.TrackHero(hero.position);
  EXPECT_TRUE(skull.attacking);
  std::vector<const cRing*> live = LiveRings();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0]->rate, 5.0f);
  rings.Reset();
  for (int i = 0; i < 40; ++i) {
    field.Update(0.1f);
    field.TrackHero(hero.position);
  }
  EXPECT_EQ(skull.state, PILL_FREE);
  EXPECT_EQ(skull.position, vq::vec2(120, 15));
  EXPECT_TRUE(LiveRings().empty());
}

// ---------------------------------------------------------------------------------------------
// Drawing, through the engine with the image "gubb"

class PillFieldDrawTest : public vqtest::StandInTest {};

// Every item that is not free, in slot order: later slots lie on top.
TEST_F(PillFieldDrawTest, DrawsTheItemsInSlotOrder) {
  vqtest::HeadlessEngine engine;
  ASSERT_TRUE(engine.Start(folder));
  ASSERT_TRUE(vqtest::LoadGameData(engine));
  cParticles particles;
  cRingPool rings;
  cHud hud;
  cPillField field{};
  field.Load(&particles, &rings, &hud);
  field.Reset();
  // A skull over a sleep pill at one place, and one of each alone.
  field.items[0].InitSleepPill(vq::vec2(100, 200));
  field.items[3].InitSkull(vq::vec2(300, 200));
  field.items[5].InitSleepPill(vq::vec2(500, 200));
  field.items[7].InitSkull(vq::vec2(100, 200));
  field.Update(3.0f);
  field.Update(0.1f);

  std::vector<vq::sVertex> v;
  const plat::d3d8test::Frame frame = engine.Render([&](vq::cLayer* layer) {
    layer->order = 7;
    layer->image = g_resources->GetImage("gubb");
    layer->BeginOp();
    field.Draw(layer);
    v.assign(layer->currentOp->vertexBegin, layer->currentOp->vertexEnd);
    layer->EndOp();
  });
  ASSERT_EQ(v.size(), 16u);
  const float left[4] = {89, 289, 489, 89};
  for (int q = 0; q < 4; ++q) EXPECT_EQ(v[4 * q].x, left[q]) << q;
  EXPECT_EQ(v[12].u, v[4].u) << "the last quad is the skull";

  // Where the lone two differ, the stacked pair mostly shows the skull, drawn later.
  int differ = 0, skull = 0, sleep = 0;
  for (int dy = -11; dy < 11; ++dy) {
    for (int dx = -11; dx < 11; ++dx) {
      const vq::u32 stacked = frame.At(100 + dx, 200 + dy);
      const vq::u32 aloneSkull = frame.At(300 + dx, 200 + dy);
      const vq::u32 aloneSleep = frame.At(500 + dx, 200 + dy);
      if (aloneSkull == aloneSleep) continue;
      ++differ;
      skull += stacked == aloneSkull;
      sleep += stacked == aloneSleep;
    }
  }
  // (The sleep pill shows only through the skull's transparent corners.)
  EXPECT_GT(differ, 200);
  EXPECT_GT(skull, differ * 3 / 4) << differ;
  EXPECT_LT(sleep, differ / 10) << differ;

  // A free slot draws nothing; after Reset nothing at all.
  field.Reset();
  engine.Render([&](vq::cLayer* layer) {
    layer->order = 7;
    layer->BeginOp();
    field.Draw(layer);
    EXPECT_EQ(layer->currentOp->vertexEnd, layer->currentOp->vertexBegin);
    layer->EndOp();
  });
}

}  // namespace
