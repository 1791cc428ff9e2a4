// The publisher logo screen: its five seconds, the skip once per showing, the squares' turn, the fade
// on every quad and caption of its two ops in the real engine's layer, and the screen at two seconds
// through the rasteriser against a golden frame.
#include "logo_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "resources.h"
#include "support/fixture.h"
#include "support/game_data.h"
#include "support/golden.h"
#include "support/headless.h"

namespace {

constexpr float kTwoPi = 6.28318548f;

vq::u32 AlphaOf(vq::sColor c) { return c.argb >> 24; }

// ---------------------------------------------------------------------------------------------
// Timing, without a device

struct Step {
  char op;  // 'u' Update(arg), 's' Skip, 'i' Init
  float arg;
  bool over;  // Update's result
  float timer;
  bool skipping;
};

void RunSteps(const char* what, const std::vector<Step>& steps) {
  cLogoScreen logo;
  logo.Init();
  int n = 0;
  for (const Step& s : steps) {
    bool over = false;
    if (s.op == 'u') over = logo.Update(s.arg);
    if (s.op == 's') logo.Skip();
    if (s.op == 'i') logo.Init();
    EXPECT_EQ(over, s.over) << what << ", step " << n;
    EXPECT_FLOAT_EQ(logo.timer, s.timer) << what << ", step " << n;
    EXPECT_EQ(logo.skipping, s.skipping) << what << ", step " << n;
    ++n;
  }
}

TEST(LogoScreen, LastsUntilTheFirstFrameBeyondFiveSeconds) {
  RunSteps("exactly 5", {{'u', 2.5f, false, 2.5f, false},
                         {'u', 2.5f, false, 5.0f, false},  // drawn once more, at opacity about 0
                         {'u', 0.016f, true, 0.0f, false}});
  RunSteps("one long frame", {{'u', 5.5f, true, 0.0f, false}, {'u', 1.0f, false, 1.0f, false}});
}

TEST(LogoScreen, SkipJumpsToTheLastSecondOncePerShowing) {
  RunSteps("key at 0.5 s", {{'u', 0.5f, false, 0.5f, false},
                            {'s', 0, false, 4.0f, true},
                            {'u', 0.5f, false, 4.5f, true},
                            {'u', 0.5f, false, 5.0f, true},
                            {'u', 0.01f, true, 0.0f, false}});
  // A key during the last second restarts the fade-out from full; a second key changes nothing.
  RunSteps("key at 4.6 s", {{'u', 2.3f, false, 2.3f, false},
                            {'u', 2.3f, false, 4.6f, false},
                            {'s', 0, false, 4.0f, true},
                            {'u', 0.25f, false, 4.25f, true},
                            {'s', 0, false, 4.25f, true},
                            {'u', 0.5f, false, 4.75f, true},
                            {'u', 0.5f, true, 0.0f, false},
                            // The next showing may be skipped again.
                            {'s', 0, false, 4.0f, true}});
  RunSteps("init starts a fresh showing", {{'u', 1.0f, false, 1.0f, false},
                                           {'s', 0, false, 4.0f, true},
                                           {'i', 0, false, 0.0f, false},
                                           {'s', 0, false, 4.0f, true}});
}

// One radian per second, whatever the fade or a skip does, kept across showings.
TEST(LogoScreen, SquaresTurnOneRadianPerSecondAndWrapPastTwoPi) {
  cLogoScreen logo;
  EXPECT_EQ(logo.spin, 0.0f);
  logo.Init();
  for (int i = 1; i <= 4; ++i) {
    logo.Update(1.0f);
    EXPECT_EQ(logo.spin, static_cast<float>(i));
  }
  logo.Skip();
  EXPECT_EQ(logo.spin, 4.0f);
  logo.Update(1.0f);
  EXPECT_EQ(logo.spin, 5.0f);
  EXPECT_TRUE(logo.Update(1.0f));  // the frame that ends the showing does not turn them
  EXPECT_EQ(logo.spin, 5.0f);
  logo.Init();
  EXPECT_EQ(logo.spin, 5.0f);
  logo.Update(1.0f);
  EXPECT_EQ(logo.spin, 6.0f);
  logo.Update(1.0f);
  EXPECT_EQ(logo.spin, 7.0f - kTwoPi);
}

// ---------------------------------------------------------------------------------------------
// Drawing through the real engine's layer, with the game's "logo" image and "font"

class LogoDrawTest : public vqtest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_TRUE(engine.Start(folder));
    ASSERT_TRUE(vqtest::LoadGameData(engine));
    logo.Init();
  }
  void TearDown() override {
    engine.Stop();
    StandInTest::TearDown();
  }

  // Draws the screen into a fresh layer and keeps copies of its ops.
  void DrawOps() {
    vq::cLayer* layer = engine.BeginFrame();
    layer->primitive = vq::PRIM_TRIANGLE_LIST;
    logo.Draw(layer);
    ops.clear();
    for (const vq::cOp* op : vqtest::Ops(layer)) ops.push_back(*op);
    vertices.clear();
    for (const vq::cOp* op : vqtest::Ops(layer)) vertices.push_back(vqtest::Vertices(*op));
    engine.EndFrame();
  }

  static int Glyphs(const vq::cFont* font, const std::string& text) {
    int n = 0;
    for (unsigned char c : text) n += font->glyphs[c].width > 0;
    return n;
  }

  vqtest::HeadlessEngine engine;
  cLogoScreen logo;
  std::vector<vq::cOp> ops;
  std::vector<std::vector<vq::sVertex>> vertices;
};

TEST_F(LogoDrawTest, InitTakesTheLogoImageAndTheFont) {
  EXPECT_EQ(logo.logoImage, g_resources->GetImage("logo"));
  EXPECT_EQ(logo.font, g_resources->GetFont("font"));
  ASSERT_NE(logo.logoImage, nullptr);
  ASSERT_NE(logo.font, nullptr);
}

TEST_F(LogoDrawTest, TwoOpsAtOrder240TheEmblemAndSquaresThenTheCaptions) {
  logo.timer = 2.0f;
  logo.spin = 0.5f;
  DrawOps();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].order, 240);
  EXPECT_EQ(ops[1].order, 240);
  // Equal orders draw in the rest of the sort key's order, so find the emblem's op by its image.
  const int e = ops[0].image == logo.logoImage ? 0 : 1;
  const vq::cFont* font = static_cast<const vq::cFont*>(logo.font);
  EXPECT_EQ(ops[e].image, logo.logoImage);
  EXPECT_EQ(ops[1 - e].image, font->atlas);
  EXPECT_EQ(ops[1 - e].primitive, vq::PRIM_TRIANGLE_LIST);

  const std::vector<vq::sVertex>& v = vertices[e];
  ASSERT_EQ(v.size(), 20u);
  // The emblem, unscaled, around its pivot (64, 44) at (320, 226), texels (0, 0) to (128, 88).
  EXPECT_EQ(vq::vec2(v[0].x, v[0].y), vq::vec2(256, 182));
  EXPECT_EQ(vq::vec2(v[2].x, v[2].y), vq::vec2(384, 270));
  EXPECT_EQ(vq::vec2(v[2].u, v[2].v), vq::vec2(1.0f, 88.0f / 128.0f));
  EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);

  struct {
    vq::u32 colour;
    vq::vec2 at;
    float quarterTurns;
  } const squares[] = {{0xFF000000u, {257, 163}, 0}, {0xFF434343u, {383, 163}, 1},
                       {0xFF8A8A8Au, {383, 289}, 2}, {0xFFD4D4D4u, {257, 289}, 3}};
  for (int k = 0; k < 4; ++k) {
    const vq::sVertex* q = &v[4 + 4 * k];
    EXPECT_EQ(q[0].colour, squares[k].colour) << k;
    const float angle = std::atan2(q[1].y - q[0].y, q[1].x - q[0].x);
    EXPECT_NEAR(std::remainder(angle - (0.5f + squares[k].quarterTurns * 1.5707964f), kTwoPi), 0.0f, 1e-4f) << k;
    EXPECT_NEAR(std::hypot(q[1].x - q[0].x, q[1].y - q[0].y), 13.0f, 1e-4f);
    // Turned about its pivot (6, 6), which sits on the corner's position.
    EXPECT_NEAR(std::hypot(q[0].x - squares[k].at.x, q[0].y - squares[k].at.y), std::hypot(6.0f, 6.0f), 1e-4f) << k;
    EXPECT_NEAR(q[0].u, 3.0f / 128.0f, 1e-6f);
    EXPECT_NEAR(q[2].v, 103.0f / 128.0f, 1e-6f);
  }

  // Each caption twice, its grey shadow first, 2 pixels right and down.
  const std::vector<vq::sVertex>& t = vertices[1 - e];
  const int top = Glyphs(font, "KELPMOOR GAMES");
  const int bottom = Glyphs(font, "PROUDLY PRESENTS");
  ASSERT_GT(top, 10);
  ASSERT_EQ(t.size(), static_cast<size_t>(4 * (2 * top + 2 * bottom)));
  const struct {
    int first, count;
    vq::u32 colour;
  } runs[] = {{0, top, 0xFFB6B6B6u}, {top, top, 0xFFFCE702u}, {2 * top, bottom, 0xFFB6B6B6u},
              {2 * top + bottom, bottom, 0xFF021329u}};
  for (const auto& r : runs) {
    for (int i = 4 * r.first; i < 4 * (r.first + r.count); ++i) EXPECT_EQ(t[i].colour, r.colour) << i;
  }
  for (int i = 0; i < 4 * top; ++i) {
    EXPECT_EQ(t[i].x, t[4 * top + i].x + 2.0f);
    EXPECT_EQ(t[i].y, t[4 * top + i].y + 2.0f);
  }
  // Centred on x 320: the caption's ink lies about evenly on both sides.
  float left = 1e9f, right = -1e9f;
  for (int i = 4 * top; i < 8 * top; ++i) {
    left = std::min(left, t[i].x);
    right = std::max(right, t[i].x);
  }
  EXPECT_NEAR((left + right) / 2.0f, 320.0f, 3.0f);
  EXPECT_LT(t[4 * top].y, 226.0f - 44.0f);         // the top caption above the emblem
  EXPECT_GT(t[4 * (2 * top + bottom)].y, 270.0f);  // the bottom one below it
}

// The same opacity on the emblem, each square and each caption: in over the first second, full from
// 1 to 4, out over the last.
TEST_F(LogoDrawTest, EverythingFadesInAndOutTogether) {
  struct {
    float timer;
    vq::u32 alpha;
  } const cases[] = {{0.0f, 0},   {0.5f, 180}, {1.0f, 255}, {2.0f, 255},
                     {4.0f, 255}, {4.5f, 180}, {4.9f, 40},  {5.0f, 0}};
  for (const auto& c : cases) {
    logo.timer = c.timer;
    DrawOps();
    ASSERT_EQ(ops.size(), 2u);
    for (const std::vector<vq::sVertex>& v : vertices) {
      ASSERT_FALSE(v.empty());
      for (const vq::sVertex& p : v) EXPECT_EQ(AlphaOf(p.colour), c.alpha) << c.timer;
    }
  }
}

TEST_F(LogoDrawTest, WithoutItsFontTheCaptionsOpStaysEmpty) {
  logo.font = nullptr;
  logo.timer = 2.0f;
  DrawOps();
  ASSERT_EQ(ops.size(), 2u);
  const int e = ops[0].image == logo.logoImage ? 0 : 1;
  EXPECT_EQ(vertices[e].size(), 20u);
  EXPECT_TRUE(vertices[1 - e].empty());
}

TEST_F(LogoDrawTest, TheScreenAtTwoSecondsMatchesTheGoldenFrame) {
  logo.Update(1.0f);
  logo.Update(1.0f);
  const vq::sColor sky = 0xFFDDEEF8u;
  const plat::d3d8test::Frame frame = engine.Render([&](vq::cLayer* layer) { logo.Draw(layer); }, sky);
  ASSERT_EQ(frame.width, 640);
  const int x0 = 160, y0 = 96, w = 320, h = 288;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) continue;
      ASSERT_EQ(frame.At(x, y), sky) << x << "," << y;
    }
  }
  const plat::d3d8test::Frame crop = vqtest::Crop(frame, x0, y0, w, h);
  EXPECT_TRUE(vqtest::MatchesGolden(crop, std::filesystem::path(VQ_TEST_DATA_DIR) / "logo_frame.argb",
                                    folder / "logo_frame.png"));
}

}  // namespace
