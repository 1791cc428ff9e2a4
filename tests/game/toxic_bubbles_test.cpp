// The toxic overlay: where the bubbles wait after a reset (and the order of those draws), how many a hit
// switches on, the haze's easing back to the hit's target, the bubbles' rise and wrap, what the two
// draws write, and the overlay as a player sees it after a hit, against its golden frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/fixture.h"
#include "support/game_data.h"
#include "support/golden.h"
#include "support/headless.h"
#include "toxic_bubbles.h"

namespace {

struct ToxicBubblesTest : vqtest::StandInTest {
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_TRUE(engine.Start(folder));
    vq::SeedRandom(2024);
    toxic.Reset();
  }
  void TearDown() override {
    engine.Stop();
    StandInTest::TearDown();
  }

  int On() const {
    int n = 0;
    for (const sToxicBubble& b : toxic.bubbles) n += b.alpha > 0.0f;
    return n;
  }

  // The vertices one of the two draws writes into its own op.
  template <typename DrawFn>
  std::vector<vq::sVertex> Drawn(DrawFn draw) {
    vq::cLayer* layer = engine.BeginFrame();
    layer->BeginOp();
    draw(layer);
    layer->EndOp();
    const std::vector<const vq::cOp*> ops = vqtest::Ops(layer);
    std::vector<vq::sVertex> v = ops.size() == 1 ? vqtest::Vertices(*ops[0]) : std::vector<vq::sVertex>();
    engine.EndFrame();
    return v;
  }

  vqtest::HeadlessEngine engine;
  cToxicBubbles toxic;
};

TEST_F(ToxicBubblesTest, ResetSwitchesEveryBubbleOffAtARandomPlace) {
  vq::SeedRandom(5);
  toxic.Reset();
  vq::SeedRandom(5);
  for (const sToxicBubble& b : toxic.bubbles) {
    EXPECT_EQ(b.alpha, 0.0f);
    EXPECT_EQ(b.radius, vq::RandomRange(5.0f, 50.0f));
    EXPECT_EQ(b.x, vq::RandomRange(0.0f, 640.0f));
    EXPECT_EQ(b.y, vq::RandomRange(0.0f, 480.0f));
    EXPECT_EQ(b.speed, vq::RandomRange(20.0f, 200.0f));
  }
  EXPECT_EQ(toxic.level, 0.0f);
  EXPECT_EQ(toxic.targetLevel, 0.0f);
}

TEST_F(ToxicBubblesTest, EachHitSwitchesOnTheSquareOfTenTimesItsTarget) {
  // The four hits of a game that survives them, then the one that ends it.
  const struct {
    float target;
    int on;
  } hits[] = {{0.1f, 1}, {0.2f, 5}, {0.3f, 14}, {0.4f, 25}, {1.0f, 25}};
  for (const auto& hit : hits) {
    toxic.Trigger(hit.target);
    EXPECT_EQ(On(), hit.on) << hit.target;
    EXPECT_EQ(toxic.level, 1.0f);
    EXPECT_EQ(toxic.targetLevel, hit.target);
  }
  // Switched on in index order, where they wait.
  toxic.Reset();
  const sToxicBubble waiting = toxic.bubbles[3];
  toxic.Trigger(0.2f);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(toxic.bubbles[i].alpha, i < 4 ? 0.01f : 0.0f) << i;
  EXPECT_EQ(toxic.bubbles[3].x, waiting.x);
  EXPECT_EQ(toxic.bubbles[3].y, waiting.y);

  const struct {
    float target;
    int on;
  } fresh[] = {{0.05f, 0}, {0.04f, 0}, {0.4f, 16}, {1.0f, 25}};
  for (const auto& row : fresh) {
    toxic.Reset();
    toxic.Trigger(row.target);
    EXPECT_EQ(On(), row.on) << row.target;
  }
}

TEST_F(ToxicBubblesTest, HazeEasesBackToTheTargetAndHoldsThere) {
  const struct {
    float target, seconds;
  } rows[] = {{0.1f, 0.9f}, {0.2f, 1.6f}, {0.3f, 2.1f}, {0.4f, 2.4f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.target);
    toxic.Reset();
    toxic.Trigger(row.target);
    const float dt = 0.01f;
    float t = 0.0f;
    while (t < row.seconds - 0.03f) {
      toxic.Update(dt);
      t += dt;
    }
    EXPECT_GT(toxic.level, row.target);
    EXPECT_EQ(toxic.targetLevel, row.target);
    for (int f = 0; f < 6; ++f) toxic.Update(dt);
    EXPECT_EQ(toxic.level, row.target);
    EXPECT_EQ(toxic.targetLevel, 0.0f);
    for (int f = 0; f < 100; ++f) toxic.Update(dt);
    EXPECT_EQ(toxic.level, row.target);
  }
  // A second hit before the easing ends starts it again from full.
  toxic.Reset();
  toxic.Trigger(0.1f);
  toxic.Update(0.5f);
  toxic.Trigger(0.2f);
  EXPECT_EQ(toxic.level, 1.0f);
  EXPECT_EQ(toxic.targetLevel, 0.2f);
}

TEST_F(ToxicBubblesTest, BubblesFadeInRiseAndComeBackFromBelow) {
  toxic.Trigger(0.1f);
  sToxicBubble& b = toxic.bubbles[0];
  b.y = 100.0f;
  b.speed = 50.0f;
  b.radius = 20.0f;
  toxic.Update(0.5f);
  EXPECT_FLOAT_EQ(b.alpha, 0.51f);
  EXPECT_FLOAT_EQ(b.y, 75.0f);
  toxic.Update(1.0f);
  EXPECT_EQ(b.alpha, 1.0f);
  EXPECT_FLOAT_EQ(b.y, 25.0f);
  toxic.Update(0.8f);  // y -15: still touching the screen
  EXPECT_FLOAT_EQ(b.y, -15.0f);
  toxic.Update(0.2f);  // y -25 is past -radius
  EXPECT_EQ(b.y, 500.0f);
  EXPECT_EQ(b.alpha, 1.0f);
  // Bubbles that are off do not move.
  const float y1 = toxic.bubbles[1].y;
  toxic.Update(1.0f);
  EXPECT_EQ(toxic.bubbles[1].y, y1);
}

TEST_F(ToxicBubblesTest, BubblesAreUniformWhiteRingsFiveWideAtMostAFifthOpaque) {
  EXPECT_TRUE(Drawn([&](vq::cLayer* l) { toxic.Draw(l); }).empty());
  toxic.Trigger(0.2f);  // 4 on
  for (int i = 0; i < 3; ++i) toxic.bubbles[i].alpha = 1.0f;
  const struct {
    float level;
    vq::u32 alpha;
  } rows[] = {{1.0f, 51}, {0.5f, 26}, {0.2f, 10}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.level);
    toxic.level = row.level;
    const std::vector<vq::sVertex> v = Drawn([&](vq::cLayer* l) { toxic.Draw(l); });
    ASSERT_EQ(v.size(), 4u * 42u);
    for (int k = 0; k < 3; ++k) {
      const sToxicBubble& b = toxic.bubbles[k];
      for (int i = 0; i < 42; ++i) {
        const vq::sVertex& p = v[42 * k + i];
        EXPECT_EQ(p.colour.argb, (row.alpha << 24) | 0x00FFFFFFu);
        EXPECT_NEAR(std::hypot(p.x - b.x, p.y - b.y), b.radius + (i % 2 ? 5.0f : 0.0f), 0.01f);
        EXPECT_EQ(p.v, i % 2 ? 0.75f : 0.25f);
      }
    }
    // The fourth still fading in at 0.01.
    EXPECT_EQ(v[42 * 3].colour.argb >> 24, static_cast<vq::u32>(vq::FastRound(255.0f * (row.level * 0.2f * 0.01f))));
  }
}

TEST_F(ToxicBubblesTest, HazeIsOneWhiteQuadOverTheScreenAlsoWhenClear) {
  const struct {
    float level;
    vq::u32 alpha;
  } rows[] = {{0.0f, 0}, {0.1f, 25}, {0.4f, 102}, {0.999f, 254}, {1.0f, 255}};
  for (const auto& row : rows) {
    toxic.level = row.level;
    const std::vector<vq::sVertex> v = Drawn([&](vq::cLayer* l) { toxic.DrawFlash(l); });
    ASSERT_EQ(v.size(), 4u) << row.level;
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[0].y, 0.0f);
    EXPECT_EQ(v[2].x, 640.0f);
    EXPECT_EQ(v[2].y, 480.0f);
    for (const vq::sVertex& p : v) EXPECT_EQ(p.colour.argb, (row.alpha << 24) | 0x00FFFFFFu) << row.level;
  }
}

// The frame of a hit is fully white; a second later the haze has eased and the bubbles show.
TEST_F(ToxicBubblesTest, OverlayAfterAHitMatchesTheGoldenFrame) {
  ASSERT_TRUE(vqtest::LoadGameData(engine));
  vq::iImage* line = g_resources->GetImage("line");
  const vq::sColor background = 0xFF2A3A58u;
  auto render = [&] {
    return engine.Render(
        [&](vq::cLayer* layer) {
          layer->order = 15;
          layer->image = line;
          layer->BeginOp();
          toxic.Draw(layer);
          layer->EndOp();
          layer->order = 20;
          layer->image = nullptr;
          layer->BeginOp();
          toxic.DrawFlash(layer);
          layer->EndOp();
        },
        background);
  };
  toxic.Update(1.0f / 60);
  toxic.Trigger(0.4f);
  const plat::d3d8test::Frame hit = render();
  for (int y = 0; y < hit.height; y += 7)
    for (int x = 0; x < hit.width; x += 7) ASSERT_EQ(hit.At(x, y), 0xFFFFFFFFu) << x << "," << y;

  for (int f = 0; f < 60; ++f) toxic.Update(1.0f / 60);
  const plat::d3d8test::Frame later = render();
  EXPECT_TRUE(vqtest::MatchesGolden(vqtest::Crop(later, 0, 0, 320, 360),
                                    std::filesystem::path(VQ_TEST_DATA_DIR) / "toxic_overlay.argb",
                                    folder / "toxic_overlay.png"));
}

}  // namespace
