// The score display: the count-up of the shown score, the stage multiplier and its rounding, the
// pop-up makers, life, rise and pool limit, the best-score table. Drawing is checked through the
// real engine layer with the game's fonts: the ops, quads, colours and texture rectangles, and one
// golden frame through the rasteriser.
#include "hud.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A display as cGame has it after Init and NewGame, without the fonts (nothing here draws).
struct FreshHud {
  cHud hud;
  FreshHud() {
    hud.Init();
    hud.Reset();
  }
};

// ---------------------------------------------------------------------------------------------
// Count-up

// The steps from 0 to 100: a fifth of the gap each, then the jump once the gap is below 5.
const std::vector<int> kStepsTo100 = {20, 36, 48, 58, 66, 72, 77, 81, 84, 87, 89, 91, 92, 93, 94, 95, 96, 100};

struct CountUpCase {
  float dt;
  int frames;  // frames until the shown score reaches 100
};

class HudCountUpTest : public ::testing::TestWithParam<CountUpCase> {};

// At most one step per frame: at 10 frames per second (3 steps due each frame) the count takes a
// frame per step; at 32 and 64 frames per second the steps fall on the frames where the clock
// passes 1.
TEST_P(HudCountUpTest, ShownScoreTakesTheSameStepsAtAnyFrameRate) {
  const CountUpCase c = GetParam();
  FreshHud f;
  f.hud.score = 100;
  std::vector<int> seen;
  int frames = 0;
  while (f.hud.shownScore < 100 && frames < 1000) {
    const int before = f.hud.shownScore;
    f.hud.Update(c.dt, 0.0f);
    ++frames;
    if (f.hud.shownScore != before) seen.push_back(f.hud.shownScore);
  }
  EXPECT_EQ(seen, kStepsTo100);
  EXPECT_EQ(frames, c.frames);
  EXPECT_EQ(f.hud.score, 100);  // the target never moves
}

INSTANTIATE_TEST_SUITE_P(FrameRates, HudCountUpTest,
                         ::testing::Values(CountUpCase{0.1f, 18}, CountUpCase{1.0f / 32.0f, 20},
                                           CountUpCase{1.0f / 64.0f, 39}));

TEST(HudCountUp, AGapBelowFiveClosesInOneStep) {
  for (int gap : {1, 3, 4}) {
    FreshHud f;
    f.hud.score = 1000 + gap;
    f.hud.shownScore = 1000;
    f.hud.Update(0.05f, 0.0f);  // 1.5 on the clock
    EXPECT_EQ(f.hud.shownScore, 1000 + gap) << gap;
  }
  FreshHud f;
  f.hud.score = 1005;
  f.hud.shownScore = 1000;
  f.hud.Update(0.05f, 0.0f);
  EXPECT_EQ(f.hud.shownScore, 1001);  // a gap of 5 takes a step of one
}

TEST(HudCountUp, TheClockMustPassOneStrictly) {
  FreshHud f;
  f.hud.score = 50;
  f.hud.countAcc = 0.0625f;
  f.hud.Update(0.03125f, 0.0f);  // 0.0625 + 0.9375 = 1 exactly
  EXPECT_EQ(f.hud.shownScore, 0);
  EXPECT_EQ(f.hud.countAcc, 1.0f);
  f.hud.Update(0.0f, 0.0f);  // the clock gains nothing and stays at 1
  EXPECT_EQ(f.hud.shownScore, 0);
  f.hud.Update(0.001f, 0.0f);
  EXPECT_EQ(f.hud.shownScore, 10);
  EXPECT_EQ(f.hud.countAcc, (1.0f + 30.0f * 0.001f) - 1.0f);
}

// The clock runs only while there is a gap, keeps its remainder when the count ends, and only Reset
// clears it.
TEST(HudCountUp, TheClockKeepsItsRemainderUntilReset) {
  FreshHud f;
  f.hud.score = 100;
  for (int i = 0; i < 20; ++i) f.hud.Update(1.0f / 32.0f, 0.0f);
  ASSERT_EQ(f.hud.shownScore, 100);
  EXPECT_EQ(f.hud.countAcc, 0.75f);  // 20 x 0.9375 - 18 steps
  for (int i = 0; i < 5; ++i) f.hud.Update(1.0f / 32.0f, 0.0f);
  EXPECT_EQ(f.hud.countAcc, 0.75f);
  // A new gap steps in the very next frame thanks to the remainder.
  f.hud.AddScore(3);
  f.hud.Update(1.0f / 32.0f, 0.0f);
  EXPECT_EQ(f.hud.shownScore, 103);
  EXPECT_EQ(f.hud.countAcc, 0.6875f);
  f.hud.Reset();
  EXPECT_EQ(f.hud.countAcc, 0.0f);
  EXPECT_EQ(f.hud.shownScore, 0);
  EXPECT_EQ(f.hud.score, 0);
}

// ---------------------------------------------------------------------------------------------
// Points and the multiplier

struct ScoreCase {
  float multiplier;
  int points;
  int added;
};

class HudAddScoreTest : public ::testing::TestWithParam<ScoreCase> {};

// The product rounds to a float first, then to the nearest integer with ties to even.
TEST_P(HudAddScoreTest, AddsTheRoundedShareOfTheStage) {
  const ScoreCase c = GetParam();
  FreshHud f;
  f.hud.score = 1000;
  f.hud.multiplier = c.multiplier;
  EXPECT_EQ(f.hud.AddScore(c.points), c.added);
  EXPECT_EQ(f.hud.score, 1000 + c.added);
  EXPECT_EQ(f.hud.shownScore, 0);  // only the display counts up
}

INSTANTIATE_TEST_SUITE_P(StageMultipliers, HudAddScoreTest,
                         ::testing::Values(ScoreCase{1.0f, 1, 1}, ScoreCase{1.0f, 100, 100}, ScoreCase{1.5f, 1, 2},
                                           ScoreCase{2.5f, 1, 2}, ScoreCase{1.3f, 5, 6}, ScoreCase{2.5f, 25, 62},
                                           ScoreCase{1.5f, 25, 38}, ScoreCase{2.3f, 5, 12},
                                           ScoreCase{2.5f, 5, 12}, ScoreCase{3.5f, 1, 4}));

// ---------------------------------------------------------------------------------------------
// The makers

enum eMaker { kScorePopup, kMissPopup, kStompBonus, kSleepPopup };

struct MakerCase {
  eMaker maker;
  int arg;  // colour type or streak
  float multiplier;
  int kind, value, bonus, added;
};

class HudMakerTest : public ::testing::TestWithParam<MakerCase> {};

TEST_P(HudMakerTest, MakesItsPopupAndAddsItsPoints) {
  const MakerCase c = GetParam();
  FreshHud f;
  f.hud.multiplier = c.multiplier;
  const vq::vec2 pos(123.25f, 321.75f);
  switch (c.maker) {
    case kScorePopup: f.hud.AddScorePopup(pos, c.arg); break;
    case kMissPopup: f.hud.AddMissPopup(pos, c.arg); break;
    case kStompBonus: f.hud.AddStompBonus(pos, c.arg); break;
    case kSleepPopup: f.hud.AddSleepPopup(pos, c.arg); break;
  }
  const sPopup& p = f.hud.popups[0];
  EXPECT_EQ(p.kind, c.kind);
  EXPECT_EQ(p.value, c.value);
  EXPECT_EQ(p.bonus, c.bonus);
  EXPECT_EQ(p.timer, 1.0f);
  EXPECT_EQ(p.x, 123.25f);
  EXPECT_EQ(p.y, 321.75f);
  EXPECT_EQ(f.hud.score, c.added);
  for (int i = 1; i < cHud::kPopups; ++i) EXPECT_LE(f.hud.popups[i].timer, 0.0f) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Makers, HudMakerTest,
    ::testing::Values(
        // Power pills: 1, 5, 25 points by colour type, the pop-up shows what was added.
        MakerCase{kScorePopup, 0, 1.0f, POPUP_SCORE, 1, 0, 1}, MakerCase{kScorePopup, 1, 1.0f, POPUP_SCORE, 5, 0, 5},
        MakerCase{kScorePopup, 2, 1.0f, POPUP_SCORE, 25, 0, 25},
        MakerCase{kScorePopup, 2, 2.5f, POPUP_SCORE, 62, 0, 62},
        MakerCase{kScorePopup, 0, 1.5f, POPUP_SCORE, 2, 0, 2},
        // Skull hits: the streak picks the remark, no points.
        MakerCase{kMissPopup, 0, 2.0f, POPUP_MISS, 0, 0, 0}, MakerCase{kMissPopup, 1, 2.0f, POPUP_MISS, 1, 0, 0},
        MakerCase{kMissPopup, 2, 2.0f, POPUP_MISS, 2, 0, 0}, MakerCase{kMissPopup, 9, 2.0f, POPUP_MISS, 2, 0, 0},
        // Stomps: 25 for the first two of a flight, 50 for the third and fourth, 100 after that.
        MakerCase{kStompBonus, 0, 1.0f, POPUP_STOMP, 0, 25, 25}, MakerCase{kStompBonus, 1, 1.0f, POPUP_STOMP, 0, 25, 25},
        MakerCase{kStompBonus, 2, 1.0f, POPUP_STOMP, 1, 50, 50}, MakerCase{kStompBonus, 3, 1.0f, POPUP_STOMP, 1, 50, 50},
        MakerCase{kStompBonus, 4, 1.0f, POPUP_STOMP, 2, 100, 100},
        MakerCase{kStompBonus, 7, 1.0f, POPUP_STOMP, 2, 100, 100},
        MakerCase{kStompBonus, 0, 2.5f, POPUP_STOMP, 0, 62, 62},
        MakerCase{kStompBonus, 2, 1.3f, POPUP_STOMP, 1, 65, 65},
        // Sleep pills: no points.
        MakerCase{kSleepPopup, 0, 1.0f, POPUP_SLEEP, 0, 0, 0}, MakerCase{kSleepPopup, 1, 1.0f, POPUP_SLEEP, 1, 0, 0},
        MakerCase{kSleepPopup, 2, 1.0f, POPUP_SLEEP, 1, 0, 0}, MakerCase{kSleepPopup, 3, 1.0f, POPUP_SLEEP, 2, 0, 0},
        MakerCase{kSleepPopup, 12, 1.0f, POPUP_SLEEP, 2, 0, 0}));

// ---------------------------------------------------------------------------------------------
// Pop-up life and the pool

TEST(HudPopups, RiseFiftyPixelsPerSecondAndFreeTheirSlotAfterOneSecond) {
  FreshHud f;
  f.hud.AddMissPopup(vq::vec2(100.0f, 200.0f), 0);
  struct Step {
    float dt, timer, y;
  };
  const Step steps[] = {{0.25f, 0.75f, 187.5f}, {0.5f, 0.25f, 162.5f}, {0.125f, 0.125f, 156.25f}, {0.125f, 0.0f, 150.0f}};
  for (const Step& s : steps) {
    f.hud.Update(s.dt, 0.0f);
    EXPECT_EQ(f.hud.popups[0].timer, s.timer);
    EXPECT_EQ(f.hud.popups[0].y, s.y);
    EXPECT_EQ(f.hud.popups[0].x, 100.0f);
  }
  // Free now: it moves no more, and the next pop-up takes its slot.
  f.hud.Update(0.5f, 0.0f);
  EXPECT_EQ(f.hud.popups[0].timer, 0.0f);
  EXPECT_EQ(f.hud.popups[0].y, 150.0f);
  f.hud.AddSleepPopup(vq::vec2(5.0f, 6.0f), 0);
  EXPECT_EQ(f.hud.popups[0].kind, POPUP_SLEEP);
  EXPECT_EQ(f.hud.popups[0].timer, 1.0f);
  EXPECT_LE(f.hud.popups[1].timer, 0.0f);
}

TEST(HudPopups, ALongFrameLeavesTheTimerBelowZeroAndTheSlotFree) {
  FreshHud f;
  f.hud.AddMissPopup(vq::vec2(0.0f, 0.0f), 0);
  f.hud.Update(1.5f, 0.0f);
  EXPECT_EQ(f.hud.popups[0].timer, -0.5f);
  f.hud.AddMissPopup(vq::vec2(1.0f, 1.0f), 1);
  EXPECT_EQ(f.hud.popups[0].value, 1);
  EXPECT_EQ(f.hud.popups[0].timer, 1.0f);
}

TEST(HudPopups, AFullPoolDropsNewPopupsButStillAddsTheirPoints) {
  FreshHud f;
  for (int i = 0; i < cHud::kPopups; ++i) f.hud.AddMissPopup(vq::vec2(static_cast<float>(i), 0.0f), 0);
  for (int i = 0; i < cHud::kPopups; ++i) ASSERT_EQ(f.hud.popups[i].x, static_cast<float>(i));

  f.hud.AddStompBonus(vq::vec2(999.0f, 0.0f), 4);
  f.hud.AddScorePopup(vq::vec2(999.0f, 0.0f), 1);
  EXPECT_EQ(f.hud.score, 105);
  for (int i = 0; i < cHud::kPopups; ++i) {
    EXPECT_EQ(f.hud.popups[i].kind, POPUP_MISS) << i;
    EXPECT_EQ(f.hud.popups[i].x, static_cast<float>(i)) << i;
  }
  // The lowest free slot is taken first.
  f.hud.popups[31].timer = 0.0f;
  f.hud.popups[7].timer = -0.1f;
  f.hud.AddSleepPopup(vq::vec2(1.0f, 2.0f), 0);
  EXPECT_EQ(f.hud.popups[7].kind, POPUP_SLEEP);
  EXPECT_EQ(f.hud.popups[31].kind, POPUP_MISS);
  f.hud.AddSleepPopup(vq::vec2(1.0f, 2.0f), 0);
  EXPECT_EQ(f.hud.popups[31].kind, POPUP_SLEEP);
}

TEST(HudLevelUp, RunsOneSecondAndStopsBelowZero) {
  FreshHud f;
  f.hud.Update(0.5f, 0.0f);
  EXPECT_EQ(f.hud.levelUpTimer, 0.0f);  // not running: no change
  f.hud.StartLevelUp();
  EXPECT_EQ(f.hud.levelUpTimer, 1.0f);
  f.hud.Update(0.75f, 0.0f);
  EXPECT_EQ(f.hud.levelUpTimer, 0.25f);
  f.hud.Update(0.5f, 0.0f);
  EXPECT_EQ(f.hud.levelUpTimer, -0.25f);
  f.hud.Update(0.5f, 0.0f);
  EXPECT_EQ(f.hud.levelUpTimer, -0.25f);
}

TEST(HudUpdate, KeepsThePowerAsThePulse) {
  FreshHud f;
  f.hud.Update(0.01f, 0.625f);
  EXPECT_EQ(f.hud.pulse, 0.625f);
  f.hud.Update(0.01f, 0.0f);
  EXPECT_EQ(f.hud.pulse, 0.0f);
}

// A new game clears the score, stage, multiplier, clocks and pop-ups; the table, pulse and tint stay.
TEST(HudReset, ClearsTheGameAndKeepsTheTable) {
  FreshHud f;
  f.hud.multiplier = 2.5f;
  f.hud.stage = 7;
  f.hud.AddScorePopup(vq::vec2(1.0f, 1.0f), 2);
  f.hud.Update(0.1f, 0.75f);
  f.hud.StartLevelUp();
  f.hud.SetTint(vq::sColorF(1.0f, 0.5f, 0.25f, 0.125f));
  f.hud.bestScores[0] = 900;
  f.hud.SetName(0, "ZED");
  f.hud.bestScores[2] = 10;
  f.hud.Reset();
  EXPECT_EQ(f.hud.score, 0);
  EXPECT_EQ(f.hud.shownScore, 0);
  EXPECT_EQ(f.hud.countAcc, 0.0f);
  EXPECT_EQ(f.hud.multiplier, 1.0f);
  EXPECT_EQ(f.hud.stage, 0);
  EXPECT_EQ(f.hud.levelUpTimer, 0.0f);
  for (const sPopup& p : f.hud.popups) EXPECT_EQ(p.timer, 0.0f);
  EXPECT_EQ(f.hud.pulse, 0.75f);
  EXPECT_EQ(f.hud.tint.a, 1.0f);
  EXPECT_EQ(f.hud.tint.r, 0.5f);
  EXPECT_EQ(f.hud.tint.g, 0.25f);
  EXPECT_EQ(f.hud.tint.b, 0.125f);
  EXPECT_EQ(f.hud.bestScores[0], 900);
  EXPECT_EQ(f.hud.bestScores[2], 10);
  EXPECT_STREQ(f.hud.GetName(0), "ZED");
  EXPECT_STREQ(f.hud.GetName(1), "UNKNOWN");
}

// ---------------------------------------------------------------------------------------------
// The best-score table

struct InsertCase {
  int table[3];
  int score;
  int row;
  int after[3];
  const char* names[3];  // rows named A, B, C before the insertion
};

class HudInsertBestScoreTest : public ::testing::TestWithParam<InsertCase> {};

TEST_P(HudInsertBestScoreTest, PlacesTheScoreBelowEqualRows) {
  const InsertCase c = GetParam();
  FreshHud f;
  const char* names[3] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    f.hud.bestScores[i] = c.table[i];
    f.hud.SetName(i, names[i]);
  }
  f.hud.score = c.score;
  EXPECT_EQ(f.hud.InsertBestScore(), c.row);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.hud.bestScores[i], c.after[i]) << "row " << i;
    EXPECT_STREQ(f.hud.GetName(i), c.names[i]) << "row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HudInsertBestScoreTest,
    ::testing::Values(InsertCase{{500, 300, 100}, 600, 0, {600, 500, 300}, {"", "A", "B"}},
                      InsertCase{{500, 300, 100}, 500, 1, {500, 500, 300}, {"A", "", "B"}},
                      InsertCase{{500, 300, 100}, 400, 1, {500, 400, 300}, {"A", "", "B"}},
                      InsertCase{{500, 300, 100}, 101, 2, {500, 300, 101}, {"A", "B", ""}},
                      InsertCase{{500, 300, 100}, 100, 3, {500, 300, 100}, {"A", "B", "C"}},
                      InsertCase{{500, 300, 100}, 7, 3, {500, 300, 100}, {"A", "B", "C"}},
                      InsertCase{{500, 300, 300}, 300, 3, {500, 300, 300}, {"A", "B", "C"}},
                      InsertCase{{500, 300, 300}, 301, 1, {500, 301, 300}, {"A", "", "B"}},
                      InsertCase{{0, 0, 0}, 0, 3, {0, 0, 0}, {"A", "B", "C"}},
                      InsertCase{{0, 0, 0}, 1, 0, {1, 0, 0}, {"", "A", "B"}},
                      // A foreign table is taken as it stands, unsorted, with signed scores.
                      InsertCase{{-5, 900, 0}, -1, 0, {-1, -5, 900}, {"", "A", "B"}},
                      InsertCase{{10, 20, 30}, 15, 0, {15, 10, 20}, {"", "A", "B"}}));

TEST(HudBestScores, InitGivesThreeUnknownRowsOfZero) {
  cHud hud;
  hud.bestScores[1] = 77;
  hud.SetName(1, "OLD");
  hud.Init();
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(hud.GetName(i), "UNKNOWN");
    EXPECT_EQ(hud.bestScores[i], 0);
  }
}

TEST(HudBestScores, SetNameCopiesTheName) {
  FreshHud f;
  std::string name = "ZED";
  f.hud.SetName(2, name);
  name[0] = 'Q';
  EXPECT_STREQ(f.hud.GetName(2), "ZED");
  f.hud.SetName(2, "");
  EXPECT_STREQ(f.hud.GetName(2), "");
  // Names are kept as bytes, whatever they hold.
  f.hud.SetName(0, "%n%s%x");
  EXPECT_STREQ(f.hud.GetName(0), "%n%s%x");
  // Rows outside the table are not touched.
  f.hud.SetName(3, "X");
  f.hud.SetName(-1, "X");
  EXPECT_STREQ(f.hud.GetName(3), "");
  EXPECT_STREQ(f.hud.GetName(1), "UNKNOWN");
}

// The table through the best-score file's image: the example table both ways, and a short image
// that leaves the rows it cannot hold as Init made them.
TEST(HudBestScores, TheTableGoesToAndFromTheFileImage) {
  const std::vector<vq::u8> example = {0x5A, 0x45, 0x44, 0x00, 0xDC, 0x05, 0x00, 0x00, 0x55, 0x4E, 0x4B,
                                       0x4E, 0x4F, 0x57, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55, 0x4E,
                                       0x4B, 0x4E, 0x4F, 0x57, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00};
  FreshHud f;
  f.hud.score = 1500;
  ASSERT_EQ(f.hud.InsertBestScore(), 0);
  f.hud.SetName(0, "ZED");
  vq::u8 image[50] = {};
  ASSERT_EQ(f.hud.WriteBestScores(image), 32);
  EXPECT_EQ(std::vector<vq::u8>(image, image + 32), example);

  FreshHud read;
  EXPECT_EQ(read.hud.ReadBestScores(example.data(), static_cast<int>(example.size())), 3);
  EXPECT_STREQ(read.hud.GetName(0), "ZED");
  EXPECT_EQ(read.hud.bestScores[0], 1500);
  EXPECT_STREQ(read.hud.GetName(1), "UNKNOWN");
  EXPECT_STREQ(read.hud.GetName(2), "UNKNOWN");

  FreshHud shortImage;
  EXPECT_EQ(shortImage.hud.ReadBestScores(example.data(), 10), 1);
  EXPECT_STREQ(shortImage.hud.GetName(0), "ZED");
  EXPECT_EQ(shortImage.hud.bestScores[0], 1500);
  EXPECT_STREQ(shortImage.hud.GetName(1), "UNKNOWN");
  EXPECT_EQ(shortImage.hud.bestScores[1], 0);
}

}  // namespace
