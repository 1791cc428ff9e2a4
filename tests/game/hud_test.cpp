// The score display: the count-up of the shown score, the stage multiplier and its rounding, the
// pop-up makers, life, rise and pool limit, the best-score table. Drawing is checked through the
// real engine layer with the game's fonts: the ops, quads, colours and texture rectangles, and one
// golden frame through the rasteriser.
#include "hud.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/game_data.h"
#include "support/golden.h"
#include "support/headless.h"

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

// ---------------------------------------------------------------------------------------------
// Drawing, through the real engine layer with the game's own fonts

::testing::AssertionResult SameVertices(const std::vector<vq::sVertex>& got, const std::vector<vq::sVertex>& want) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " vertices, expected " << want.size();
  for (size_t i = 0; i < got.size(); ++i) {
    const vq::sVertex &a = got[i], &b = want[i];
    if (a.x != b.x || a.y != b.y || a.z != b.z || a.colour != b.colour || a.u != b.u || a.v != b.v)
      return ::testing::AssertionFailure()
             << "vertex " << i << ": (" << a.x << ", " << a.y << ") " << std::hex << a.colour.argb << std::dec << " uv ("
             << a.u << ", " << a.v << "), expected (" << b.x << ", " << b.y << ") " << std::hex << b.colour.argb
             << std::dec << " uv (" << b.u << ", " << b.v << ")";
  }
  return ::testing::AssertionSuccess();
}

// One text as the display should write it.
struct Text {
  std::string text;
  vq::vec2 pos;
  vq::u32 colour;
  vq::eAlign align;
};

class HudDrawTest : public vqtest::StandInTest {
 protected:
  void SetUp() override {
    vqtest::StandInTest::SetUp();
    ASSERT_TRUE(engine.Start(folder));
    ASSERT_TRUE(vqtest::LoadGameData(engine));
    hud.Init();
    hud.Reset();
    font = static_cast<vq::cFont*>(g_resources->GetFont("font"));
    mini = static_cast<vq::cFont*>(g_resources->GetFont("mini"));
    ASSERT_NE(font->atlas, nullptr);
    ASSERT_NE(mini->atlas, nullptr);
  }
  void TearDown() override {
    engine.Stop();
    vqtest::StandInTest::TearDown();
  }

  // The vertices the texts give when written with `f` into an op of their own.
  std::vector<vq::sVertex> Expected(const vq::cFont* f, const std::vector<Text>& texts) {
    vq::cLayer* layer = engine.Layer();
    layer->order = 250;
    layer->image = f->atlas;
    layer->BeginOp();
    const vq::cOp* op = layer->currentOp;
    for (const Text& t : texts) f->DrawText(layer, t.text.c_str(), t.pos, t.colour, t.align);
    std::vector<vq::sVertex> v = vqtest::Vertices(*op);
    layer->EndOp();
    return v;
  }

  // The one op that `draw` commits, checked for its draw order, primitive and image.
  std::vector<vq::sVertex> Drawn(void (cHud::*draw)(vq::iLayer*), vq::u8 order, const vq::cFont* f,
                                 std::vector<vq::u16>* indices = nullptr) {
    vq::cLayer* layer = engine.Layer();
    const size_t before = layer->committed.size();
    layer->primitive = vq::PRIM_LINE_LIST;  // whatever an earlier op left, the texts are triangles
    (hud.*draw)(layer);
    EXPECT_EQ(layer->committed.size(), before + 1);
    const vq::cOp* op = layer->committed.back();
    EXPECT_EQ(op->order, order);
    EXPECT_EQ(op->primitive, vq::PRIM_TRIANGLE_LIST);
    EXPECT_EQ(op->image, f->atlas);
    if (indices) *indices = vqtest::Indices(*op);
    return vqtest::Vertices(*op);
  }

  std::vector<vq::sVertex> Score() { return Drawn(&cHud::Draw, 110, font); }
  std::vector<vq::sVertex> Popups() { return Drawn(&cHud::DrawPopups, 10, mini); }

  vqtest::HeadlessEngine engine;
  cHud hud;
  vq::cFont* font = nullptr;
  vq::cFont* mini = nullptr;
};

constexpr vq::u32 kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

TEST_F(HudDrawTest, InitTakesTheGamesTwoFonts) {
  EXPECT_EQ(hud.font, g_resources->GetFont("font"));
  EXPECT_EQ(hud.miniFont, g_resources->GetFont("mini"));
  EXPECT_NE(hud.font, hud.miniFont);
}

// The score right-aligned in the bottom right, the stage left-aligned in the bottom left, each with
// its black shadow two pixels down and right, written first.
TEST_F(HudDrawTest, ScoreAndStageWithTheirShadows) {
  engine.BeginFrame();
  hud.score = 5000;
  hud.shownScore = 1234;
  hud.stage = 4;
  std::vector<vq::u16> indices;
  const std::vector<vq::sVertex> got = Drawn(&cHud::Draw, 110, font, &indices);
  EXPECT_TRUE(SameVertices(got, Expected(font, {{"SCORES: 1234", {632, 472}, kBlack, vq::ALIGN_RIGHT},
                                                {"SCORES: 1234", {630, 470}, kWhite, vq::ALIGN_RIGHT},
                                                {"STAGE: 5", {12, 472}, kBlack, vq::ALIGN_LEFT},
                                                {"STAGE: 5", {10, 470}, kWhite, vq::ALIGN_LEFT}})));
  // Quads numbered from the op's first vertex.
  ASSERT_EQ(indices.size(), got.size() / 4 * 6);
  for (size_t q = 0; q < got.size() / 4; ++q) {
    const size_t n = q * 4;
    const size_t want[6] = {n, n + 1, n + 2, n + 2, n + 3, n};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(indices[q * 6 + k], want[k]) << q;
  }
  engine.EndFrame();
}

// Before the first game is played: "SCORES: 0" and "STAGE: 1" under the logo and the title.
TEST_F(HudDrawTest, AFreshGameShowsZeroAndStageOne) {
  engine.BeginFrame();
  EXPECT_TRUE(SameVertices(Score(), Expected(font, {{"SCORES: 0", {632, 472}, kBlack, vq::ALIGN_RIGHT},
                                                    {"SCORES: 0", {630, 470}, kWhite, vq::ALIGN_RIGHT},
                                                    {"STAGE: 1", {12, 472}, kBlack, vq::ALIGN_LEFT},
                                                    {"STAGE: 1", {10, 470}, kWhite, vq::ALIGN_LEFT}})));
  engine.EndFrame();
}

// "LEVEL UP!" rises from y 480 to 420 over its second, fading in and out over a quarter second.
TEST_F(HudDrawTest, LevelUpRisesAndFades) {
  struct Step {
    float dt;
    float y;        // baseline of the white text
    vq::u32 alpha;  // alpha byte; 0 ... 255
    bool drawn;
  };
  const Step steps[] = {{0.0f, 480.0f, 0, true},      {0.125f, 472.5f, 128, true}, {0.125f, 465.0f, 255, true},
                        {0.375f, 442.5f, 255, true},  {0.125f, 435.0f, 255, true}, {0.125f, 427.5f, 128, true},
                        {0.125f, 0.0f, 0, false}, {0.125f, 0.0f, 0, false}};
  hud.StartLevelUp();
  for (const Step& s : steps) {
    hud.Update(s.dt, 0.0f);
    SCOPED_TRACE(hud.levelUpTimer);
    engine.BeginFrame();
    std::vector<Text> texts = {{"SCORES: 0", {632, 472}, kBlack, vq::ALIGN_RIGHT},
                               {"SCORES: 0", {630, 470}, kWhite, vq::ALIGN_RIGHT},
                               {"STAGE: 1", {12, 472}, kBlack, vq::ALIGN_LEFT},
                               {"STAGE: 1", {10, 470}, kWhite, vq::ALIGN_LEFT}};
    if (s.drawn) {
      texts.push_back({"LEVEL UP!", {322, s.y + 2}, (s.alpha << 24), vq::ALIGN_CENTER});
      texts.push_back({"LEVEL UP!", {320, s.y}, (s.alpha << 24) | 0xFFFFFF, vq::ALIGN_CENTER});
    }
    EXPECT_TRUE(SameVertices(Score(), Expected(font, texts)));
    engine.EndFrame();
  }
}

// Every maker's text, centred on its whole-pixel position, in the pop-up font.
TEST_F(HudDrawTest, EachPopupShowsItsText) {
  hud.multiplier = 2.5f;
  hud.AddScorePopup({100, 100}, 2);   // 62
  hud.multiplier = 1.0f;
  hud.AddScorePopup({100, 120}, 0);
  hud.AddScorePopup({100, 140}, 1);
  hud.AddPopup({100, 160}, POPUP_SCORE, 0, 0);
  hud.AddPopup({100, 180}, POPUP_SCORE, -3, 0);
  hud.AddMissPopup({300, 100}, 0);
  hud.AddMissPopup({300, 120}, 1);
  hud.AddMissPopup({300, 140}, 5);
  hud.AddSleepPopup({300, 160}, 0);
  hud.AddSleepPopup({300, 180}, 2);
  hud.AddSleepPopup({300, 200}, 3);
  hud.AddStompBonus({500, 100}, 0);
  hud.multiplier = 2.5f;
  hud.AddStompBonus({500, 120}, 3);  // 125
  hud.multiplier = 1.0f;
  hud.AddStompBonus({500, 140}, 4);
  hud.Update(0.5f, 0.0f);  // half-way: opaque and black at power 0, 25 pixels up
  engine.BeginFrame();
  EXPECT_TRUE(SameVertices(Popups(), Expected(mini, {{"+62", {100, 75}, kBlack, vq::ALIGN_CENTER},
                                                     {"+1", {100, 95}, kBlack, vq::ALIGN_CENTER},
                                                     {"+5", {100, 115}, kBlack, vq::ALIGN_CENTER},
                                                     {"+0", {100, 135}, kBlack, vq::ALIGN_CENTER},
                                                     {"-3", {100, 155}, kBlack, vq::ALIGN_CENTER},
                                                     {"OOPS!", {300, 75}, kBlack, vq::ALIGN_CENTER},
                                                     {"NO!!", {300, 95}, kBlack, vq::ALIGN_CENTER},
                                                     {"NO WAY!!!", {300, 115}, kBlack, vq::ALIGN_CENTER},
                                                     {"DAMMIT", {300, 135}, kBlack, vq::ALIGN_CENTER},
                                                     {"WRONG PILL!", {300, 155}, kBlack, vq::ALIGN_CENTER},
                                                     {"CLEAN SHEETS", {300, 175}, kBlack, vq::ALIGN_CENTER},
                                                     {"SCULL BOMBER! +25", {500, 75}, kBlack, vq::ALIGN_CENTER},
                                                     {"REAL KILLA! +125", {500, 95}, kBlack, vq::ALIGN_CENTER},
                                                     {"GUBB'N'ROLL! +100", {500, 115}, kBlack, vq::ALIGN_CENTER}})));
  engine.EndFrame();
}

// A pop-up of a kind or value no maker makes draws nothing; a free slot draws nothing.
TEST_F(HudDrawTest, UnknownPopupsAndFreeSlotsDrawNothing) {
  hud.AddPopup({100, 100}, 4, 0, 0);
  hud.AddPopup({100, 100}, POPUP_MISS, 3, 0);
  hud.AddPopup({100, 100}, POPUP_STOMP, -1, 25);
  hud.AddPopup({100, 100}, POPUP_SLEEP, 0, 0);
  hud.popups[3].timer = 0.0f;
  hud.Update(0.5f, 0.0f);
  engine.BeginFrame();
  EXPECT_TRUE(Popups().empty());  // the op is still written, empty
  engine.EndFrame();
}

TEST_F(HudDrawTest, PopupsLandOnWholePixels) {
  hud.AddMissPopup({100.5f, 200.5f}, 0);
  hud.AddMissPopup({101.5f, 200.4f}, 0);
  hud.AddMissPopup({-0.5f, 99.5f}, 0);
  for (sPopup& p : hud.popups) if (p.timer > 0) p.timer = 0.5f;
  engine.BeginFrame();
  EXPECT_TRUE(SameVertices(Popups(), Expected(mini, {{"OOPS!", {100, 200}, kBlack, vq::ALIGN_CENTER},
                                                     {"OOPS!", {102, 200}, kBlack, vq::ALIGN_CENTER},
                                                     {"OOPS!", {0, 100}, kBlack, vq::ALIGN_CENTER}})));
  engine.EndFrame();
}

// Alpha over a pop-up's life: 0 at birth, in over a quarter second, opaque, out over the last
// quarter, gone at one second.
TEST_F(HudDrawTest, PopupsFadeInAndOut) {
  hud.AddSleepPopup({320, 240}, 0);
  const struct {
    float age;
    int alpha;  // -1: not drawn
  } ages[] = {{0.0f, 0}, {0.125f, 128}, {0.25f, 255}, {0.5f, 255}, {0.75f, 255}, {0.875f, 128}, {1.0f, -1}};
  float age = 0.0f;
  for (const auto& a : ages) {
    hud.Update(a.age - age, 0.0f);
    age = a.age;
    engine.BeginFrame();
    const std::vector<vq::sVertex> v = Popups();
    if (a.alpha < 0) {
      EXPECT_TRUE(v.empty()) << a.age;
    } else {
      ASSERT_FALSE(v.empty()) << a.age;
      for (const vq::sVertex& vert : v) EXPECT_EQ(vert.colour.argb, static_cast<vq::u32>(a.alpha) << 24) << a.age;
    }
    engine.EndFrame();
  }
}

// The pulse swings the colour four times a second between black and the scenery tint, as far as
// the power reaches.
TEST_F(HudDrawTest, PopupsPulseTowardsTheTint) {
  const struct {
    float power;
    float timer;  // 0.5625: the sine at its top; 0.6875: at its bottom
    vq::u32 colour;
  } cases[] = {{1.0f, 0.5625f, 0xFF40C080u}, {1.0f, 0.6875f, 0xFF000000u}, {0.5f, 0.5625f, 0xFF206040u},
               {0.0f, 0.5625f, 0xFF000000u}, {0.5f, 0.6875f, 0xFF000000u}};
  hud.SetTint(vq::sColorF(vq::sColor(0x8040C080u)));  // the tint's own alpha gives way to the fade
  hud.AddMissPopup({320, 240}, 0);
  for (const auto& c : cases) {
    hud.Update(0.0f, c.power);
    hud.popups[0].timer = c.timer;
    engine.BeginFrame();
    const std::vector<vq::sVertex> v = Popups();
    ASSERT_FALSE(v.empty());
    for (const vq::sVertex& vert : v)
      EXPECT_EQ(vert.colour.argb, c.colour) << std::hex << c.colour << " power " << c.power << " timer " << c.timer;
    engine.EndFrame();
  }
}

// The score display with a pop-up above it, through layer, rasteriser and present.
TEST_F(HudDrawTest, ScoreDisplayWithAPopupMatchesTheGoldenFrame) {
  const vq::sColor sky = 0xFF3366CCu;
  hud.stage = 2;
  hud.shownScore = 4711;
  hud.multiplier = 2.5f;
  hud.AddScorePopup({560.0f, 450.0f}, 2);
  hud.StartLevelUp();
  hud.SetTint(vq::sColorF(vq::sColor(0xFFFFD040u)));
  // 0.5625 s left of both: LEVEL UP on its way up, the pop-up at the top of its pulse, fully tinted.
  hud.Update(0.4375f, 1.0f);
  const plat::d3d8test::Frame frame = engine.Render(
      [&](vq::cLayer* layer) {
        hud.DrawPopups(layer);
        hud.Draw(layer);
      },
      sky);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  // The crop: the bottom band with the score, the stage, the pop-up and LEVEL UP; above it nothing.
  const int top = 400;
  for (int y = 0; y < top; ++y)
    for (int x = 0; x < frame.width; ++x) ASSERT_EQ(frame.At(x, y), sky.argb) << x << "," << y;
  int white = 0, black = 0, tinted = 0;
  for (int y = top; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      white += frame.At(x, y) == kWhite;
      black += frame.At(x, y) == kBlack;
      tinted += frame.At(x, y) == 0xFFFFD040u;
    }
  }
  EXPECT_GT(white, 200);
  EXPECT_GT(black, 100);
  EXPECT_GT(tinted, 10);
  const plat::d3d8test::Frame crop = vqtest::Crop(frame, 0, top, 640, frame.height - top);
  EXPECT_TRUE(vqtest::MatchesGolden(crop, std::filesystem::path(VQ_TEST_DATA_DIR) / "hud_frame.argb",
                                    folder / "hud_frame.png"));
}

}  // namespace
