// The scenery: the sky's colours at power 0 and through the palette cycle at power 1, the order of the
// random draws of a reset, the clouds' wrap, the stones' pulse and decay, the wavy strip's control
// points and columns, the beat's flash, a scenery built over garbage memory, the ops and their draw
// orders, and two frames as a player sees them, against their golden frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "scenery.h"
#include "support/fixture.h"
#include "support/game_data.h"
#include "support/golden.h"
#include "support/headless.h"

namespace {

constexpr float kTwoPi = 6.28318548f;

vq::u32 Packed(float a, float r, float g, float b) { return vq::sColorF(a, r, g, b).ToColor().argb; }

struct SceneryTest : vqtest::StandInTest {
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_TRUE(engine.Start(folder));
    vq::SeedRandom(31);
    scenery.Reset();
  }
  void TearDown() override {
    engine.Stop();
    StandInTest::TearDown();
  }

  // The ops of one frame's DrawBack and DrawFront, in the order they were written.
  struct Drawn {
    std::vector<vq::u8> orders;
    std::vector<vq::iImage*> images;
    std::vector<std::vector<vq::sVertex>> vertices;
    std::vector<std::vector<vq::u16>> indices;
  };
  Drawn Draw(cScenery& s) {
    Drawn d;
    vq::cLayer* layer = engine.BeginFrame();
    s.DrawBack(layer);
    s.DrawFront(layer);
    for (const vq::cOp* op : vqtest::Ops(layer)) {
      d.orders.push_back(op->order);
      d.images.push_back(op->image);
      d.vertices.push_back(vqtest::Vertices(*op));
      d.indices.push_back(vqtest::Indices(*op));
    }
    engine.EndFrame();
    return d;
  }

  vqtest::HeadlessEngine engine;
  cScenery scenery;
};

TEST_F(SceneryTest, AtPowerZeroTheSkyKeepsItsBaseColoursWhateverThePhase) {
  for (float phase : {0.0f, 0.4f, 1.0f, 2.5f, 3.0f}) {
    SCOPED_TRACE(phase);
    scenery.palettePhase = phase;
    scenery.UpdateColours();
    EXPECT_EQ(scenery.skyTop.argb, 0xFF40B5F3u);     // (1, 0.25, 0.71, 0.95)
    EXPECT_EQ(scenery.skyBottom.argb, 0xFFDEF3FDu);  // (1, 0.87, 0.95, 0.99)
    EXPECT_EQ(scenery.tint.a, 1.0f);
    EXPECT_EQ(scenery.tint.r, 0.0f);
    EXPECT_EQ(scenery.tint.g, 0.0f);
    EXPECT_EQ(scenery.tint.b, 0.0f);
  }
  // The sky quad runs from the top colour at y 0 to the bottom colour at the ground line.
  const Drawn d = Draw(scenery);
  ASSERT_EQ(d.vertices[0].size(), 4u);
  const std::vector<vq::sVertex>& sky = d.vertices[0];
  EXPECT_EQ(sky[0].colour.argb, 0xFF40B5F3u);
  EXPECT_EQ(sky[1].colour.argb, 0xFF40B5F3u);
  EXPECT_EQ(sky[2].colour.argb, 0xFFDEF3FDu);
  EXPECT_EQ(sky[3].colour.argb, 0xFFDEF3FDu);
  EXPECT_EQ(sky[1].x, 640.0f);
  EXPECT_EQ(sky[2].y, 400.0f);
  EXPECT_EQ(d.indices[0], (std::vector<vq::u16>{0, 1, 2, 2, 3, 0}));
}

TEST_F(SceneryTest, AtPowerOneTheSkyCyclesThroughThePalettes) {
  const struct {
    float phase;
    vq::u32 top, bottom;
    vq::sColorF tint;
  } rows[] = {
      {0.0f, Packed(1, 0, 0, 0.5f), Packed(1, 1, 0, 1), {1, 1, 1, 0}},
      {0.5f, Packed(1, 0, 0, 0.25f), Packed(1, 1, 0, 0.5f), {1, 1, 0.5f, 0}},
      {1.0f, 0xFF000000u, 0xFFFF0000u, {1, 1, 0, 0}},  // the end of the first step: palette 1
      {1.5f, Packed(1, 0, 0.5f, 0), Packed(1, 1, 0.5f, 0), {1, 0.5f, 0, 0.5f}},
      {2.0f, 0xFF00FF00u, 0xFFFFFF00u, {1, 0, 0, 1}},
      {2.75f, Packed(1, 0, 0.25f, 0.375f), Packed(1, 1, 0.25f, 0.75f), {1, 0.75f, 0.75f, 0.25f}},
      {3.0f, Packed(1, 0, 0, 0.5f), Packed(1, 1, 0, 1), {1, 1, 1, 0}},  // palette 3 is palette 0
  };
  scenery.power = 1.0f;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.phase);
    scenery.palettePhase = row.phase;
    scenery.UpdateColours();
    EXPECT_EQ(scenery.skyTop.argb, row.top);
    EXPECT_EQ(scenery.skyBottom.argb, row.bottom);
    const vq::sColorF* tint = scenery.GetTint();
    EXPECT_EQ(tint, &scenery.tint);
    EXPECT_FLOAT_EQ(tint->a, row.tint.a);
    EXPECT_FLOAT_EQ(tint->r, row.tint.r);
    EXPECT_FLOAT_EQ(tint->g, row.tint.g);
    EXPECT_FLOAT_EQ(tint->b, row.tint.b);
  }
  // Half power lies half-way between the base colours and the cycle.
  scenery.power = 0.5f;
  scenery.palettePhase = 1.0f;
  scenery.UpdateColours();
  EXPECT_EQ(scenery.skyTop.argb, Packed(1, 0.125f, 0.355f, 0.475f));
  EXPECT_EQ(scenery.skyBottom.argb, Packed(1, 0.935f, 0.475f, 0.495f));
}

TEST_F(SceneryTest, PaletteCycleTakesAHundredSecondsAndWraps) {
  scenery.Update(10.0f, 0.0f);
  EXPECT_FLOAT_EQ(scenery.palettePhase, 0.3f);
  scenery.palettePhase = 2.99f;
  scenery.Update(1.0f, 1.0f);
  EXPECT_NEAR(scenery.palettePhase, 0.02f, 1e-5f);
  // The colours follow in the same update.
  EXPECT_EQ(scenery.skyTop.argb, Packed(1, 0, 0, 0.49f));
}

TEST_F(SceneryTest, ResetDrawsBandsThenStonesThenClouds) {
  vq::SeedRandom(404);
  scenery.Reset();
  vq::SeedRandom(404);
  for (int i = 0; i < scenery.scanlines.bandCount; ++i) {
    EXPECT_EQ(scenery.scanlines.bands[i].height, vq::RandomRange(1.0f, 24.0f));
    vq::RandomRange(1.0f, 24.0f);  // the gap
  }
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("stone " + std::to_string(i));
    const sStone& s = scenery.stones[i];
    EXPECT_EQ(s.pos.y, 420.0f + vq::RandomRange(0.0f, 20.0f));
    EXPECT_EQ(s.pos.x, 90.0f * vq::RandomRange(static_cast<float>(i), static_cast<float>(i + 1)) + 30.0f * (i + 1));
    EXPECT_EQ(s.angle, vq::RandomRange(0.0f, kTwoPi));
    EXPECT_EQ(s.scale, 1.0f);
    EXPECT_FALSE(s.hidden);
    EXPECT_GE(s.pos.x, 30.0f + 120.0f * i);
    EXPECT_LE(s.pos.x, 120.0f + 120.0f * i);
  }
  float x = 0.0f;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("cloud " + std::to_string(i));
    const sCloud& c = scenery.clouds[i];
    EXPECT_EQ(c.pos.x, x);
    EXPECT_EQ(c.pos.y, vq::RandomRange(40.0f, 90.0f));
    EXPECT_EQ(c.variant, static_cast<int>(vq::RandomInt(2)));
    EXPECT_EQ(c.phase, vq::RandomRange(0.0f, 1.0f));
    x += vq::RandomRange(128.0f, 150.0f);
  }
  EXPECT_EQ(scenery.power, 0.0f);
  EXPECT_EQ(scenery.palettePhase, 0.0f);
  EXPECT_EQ(scenery.wavePhase, 0.0f);
  EXPECT_EQ(scenery.flash, 0.0f);
}

TEST_F(SceneryTest, CloudPastMinus50ComesBackBeyondTheRightEdgeWithANewHeightAndShape) {
  for (sCloud& c : scenery.clouds) {
    c.pos.x = 300.0f;
    c.phase = 0.0f;
  }
  scenery.clouds[2].pos.x = -49.9f;
  const float dt = 0.2f / 22.5f;  // at power 0 and phase 0 a cloud drifts 22.5 pixels a second
  vq::SeedRandom(8);
  scenery.Update(dt, 0.0f);
  vq::SeedRandom(8);
  EXPECT_NEAR(scenery.clouds[2].pos.x, 689.9f, 1e-3f);
  EXPECT_EQ(scenery.clouds[2].pos.y, vq::RandomRange(40.0f, 90.0f));
  EXPECT_EQ(scenery.clouds[2].variant, static_cast<int>(vq::RandomInt(2)));
  EXPECT_NEAR(scenery.clouds[0].pos.x, 299.8f, 1e-3f);
  // Faster at power 1 (150 pixels a second at the swell's top), and the swell runs faster too.
  scenery.clouds[0].phase = 0.25f;
  scenery.Update(0.1f, 1.0f);
  EXPECT_NEAR(scenery.clouds[0].pos.x, 299.8f - 15.0f, 1e-3f);
  EXPECT_NEAR(scenery.clouds[0].phase, 0.28f, 1e-6f);
}

TEST_F(SceneryTest, BeatPulsesTwoRandomStonesCappedAt03) {
  scenery.Update(0.01f, 1.0f);
  const struct {
    float power, strength, scale;
  } rows[] = {{1.0f, 0.01f, 1.3f}, {1.0f, 1.0f, 1.3f}, {0.5f, 0.004f, 1.1f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.strength);
    for (sStone& s : scenery.stones) s.scale = 1.0f;
    scenery.power = row.power;
    vq::SeedRandom(17);
    scenery.OnBeat(row.strength);
    vq::SeedRandom(17);
    const vq::u32 a = vq::RandomInt(4), b = vq::RandomInt(4);
    for (vq::u32 k = 0; k < 5; ++k) {
      EXPECT_FLOAT_EQ(scenery.stones[k].scale, k == a || k == b ? row.scale : 1.0f) << k;
    }
  }
  // The cap is exact, and the pulse is gone within 0.3 seconds.
  for (sStone& s : scenery.stones) s.scale = 1.0f;
  scenery.OnBeat(1.0f);
  float top = 0.0f;
  for (const sStone& s : scenery.stones) top = std::max(top, s.scale);
  EXPECT_EQ(top, 1.0f + 0.3f);
  for (int f = 0; f < 3; ++f) scenery.Update(0.1f, 1.0f);
  for (const sStone& s : scenery.stones) EXPECT_LE(s.scale, 1.0f + 1e-5f);
  scenery.Update(0.01f, 1.0f);
  for (const sStone& s : scenery.stones) EXPECT_EQ(s.scale, 1.0f);
}

TEST_F(SceneryTest, SameStonePickedTwiceAndAStillPulsingStoneAreNotPulsedAgain) {
  // A seed whose two picks agree.
  vq::u32 seed = 1;
  for (;; ++seed) {
    vq::SeedRandom(seed);
    if (vq::RandomInt(4) == vq::RandomInt(4)) break;
  }
  scenery.power = 1.0f;
  vq::SeedRandom(seed);
  scenery.OnBeat(0.002f);  // a 0.1 pulse
  int pulsed = 0;
  for (const sStone& s : scenery.stones) pulsed += s.scale > 1.0f;
  EXPECT_EQ(pulsed, 1);

  // The same picks again a little later: the decaying pulse is left alone, not raised.
  scenery.Update(0.05f, 1.0f);
  std::vector<float> before;
  for (const sStone& s : scenery.stones) before.push_back(s.scale);
  vq::SeedRandom(seed);
  scenery.OnBeat(1.0f);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(scenery.stones[k].scale, before[k]) << k;

  // At power 0 nothing pulses and no stone is picked at all.
  scenery.power = 0.0f;
  vq::SeedRandom(seed);
  scenery.OnBeat(1.0f);
  const vq::u32 next = vq::Random();
  vq::SeedRandom(seed);
  EXPECT_EQ(next, vq::Random());
}

TEST_F(SceneryTest, BeatStartsAScanlineRingAndFlashesTheGroundInTheSkyBottomColour) {
  scenery.power = 1.0f;
  scenery.palettePhase = 1.0f;
  scenery.UpdateColours();  // sky bottom red
  scenery.OnBeat(0.01f);
  EXPECT_EQ(scenery.scanlines.rings[0].t, 1.0f);
  EXPECT_FLOAT_EQ(scenery.scanlines.rings[0].width, 50.0f);
  EXPECT_EQ(scenery.flash, 1.0f);
  EXPECT_EQ(scenery.flashColour.ToColor().argb, 0xFFFF0000u);

  // At power 1 the earth's top edge and the grass take the flash colour; the strip the sky bottom.
  const Drawn flashed = Draw(scenery);
  ASSERT_EQ(flashed.vertices.size(), 7u);
  EXPECT_EQ(flashed.vertices[3][0].colour.argb, 0xFFFF0000u);  // earth top
  EXPECT_EQ(flashed.vertices[3][3].colour.argb, 0xFF5D310Cu);  // earth bottom
  EXPECT_EQ(flashed.vertices[4][0].colour.argb, 0xFFFF0000u);  // strip
  EXPECT_EQ(flashed.vertices[6][0].colour.argb, 0xFFFF0000u);  // grass top
  EXPECT_EQ(flashed.vertices[6][3].colour.argb, 0xFFFF0000u);  // grass bottom

  // The flash falls by 4 a second: black again a quarter second later.
  for (int f = 0; f < 6; ++f) scenery.Update(0.05f, 1.0f);
  EXPECT_EQ(scenery.flash, 0.0f);
  const Drawn after = Draw(scenery);
  EXPECT_EQ(after.vertices[3][0].colour.argb, 0xFF000000u);
  EXPECT_EQ(after.vertices[6][0].colour.argb, 0xFF000000u);
  EXPECT_EQ(after.vertices[6][3].colour.argb, 0xFF000000u);

  // At power 0 the flash is set but cannot be seen.
  scenery.Update(0.01f, 0.0f);
  scenery.OnBeat(0.01f);
  EXPECT_EQ(scenery.flash, 1.0f);
  const Drawn unseen = Draw(scenery);
  EXPECT_EQ(unseen.vertices[3][0].colour.argb, 0xFF371D06u);
  EXPECT_EQ(unseen.vertices[6][0].colour.argb, 0xFF00FF00u);
  EXPECT_EQ(unseen.vertices[6][3].colour.argb, 0xFF177705u);
}

TEST_F(SceneryTest, BuiltOverGarbageMemoryItDrawsThePowerZeroColours) {
  alignas(cScenery) unsigned char memory[sizeof(cScenery)];
  std::memset(memory, 0xFF, sizeof memory);  // every float a NaN
  cScenery* s = new (memory) cScenery();
  s->Reset();
  const Drawn d = Draw(*s);
  ASSERT_EQ(d.vertices.size(), 7u);
  EXPECT_EQ(d.vertices[3][0].colour.argb, 0xFF371D06u);
  EXPECT_EQ(d.vertices[3][1].colour.argb, 0xFF371D06u);
  EXPECT_EQ(d.vertices[6][0].colour.argb, 0xFF00FF00u);
  EXPECT_EQ(d.vertices[6][3].colour.argb, 0xFF177705u);
  EXPECT_EQ(d.vertices[4][0].colour.argb, 0xFF371D06u);
  s->~cScenery();
}

TEST_F(SceneryTest, WaveControlPointsStandStillAtPowerZero) {
  const struct {
    float low, high;
  } points[8] = {{14, 32}, {12, 34}, {29, 51}, {46, 68}, {29, 51}, {12, 34}, {29, 51}, {48, 65}};
  for (int frame = 0; frame < 3; ++frame) {
    scenery.Update(0.25f, 0.0f);
    EXPECT_EQ(scenery.wavePhase, 0.0f);
    for (int k = 0; k < 8; ++k) {
      EXPECT_NEAR(scenery.waveLow[k], points[k].low, 1e-4f) << k;
      EXPECT_NEAR(scenery.waveHigh[k], points[k].high, 1e-4f) << k;
    }
  }
  // With power the phase runs at power squared times a quarter turn a second and wraps at 1.
  scenery.Update(0.5f, 1.0f);
  EXPECT_FLOAT_EQ(scenery.wavePhase, 0.5f * 1.57079637f);
  scenery.Update(0.5f, 1.0f);
  EXPECT_FLOAT_EQ(scenery.wavePhase, 2.0f * 0.5f * 1.57079637f - 1.0f);
  EXPECT_NEAR(scenery.waveLow[1], 40.0f + 17.0f * std::sin(-1.57079637f + kTwoPi * scenery.wavePhase) -
                                      (11.0f + 5.0f * std::sin(-3.14159274f + kTwoPi * scenery.wavePhase)),
              1e-4f);
}

TEST_F(SceneryTest, CubicPassesThroughItsMiddlePoints) {
  const struct {
    float y0, y1, y2, y3, mu, expected;
  } rows[] = {
      {0, 1, 2, 3, 0.0f, 1},   {0, 1, 2, 3, 1.0f, 2},     {0, 1, 2, 3, 0.5f, 1.5f},  {5, 7, -3, 9, 0.0f, 7},
      {5, 7, -3, 9, 1.0f, -3}, {1, 0, 0, 1, 0.5f, -0.25f}, {0, 0, 1, 1, 0.5f, 0.5f},
  };
  for (const auto& r : rows) EXPECT_FLOAT_EQ(CubicInterpolate(r.y0, r.y1, r.y2, r.y3, r.mu), r.expected);
}

TEST_F(SceneryTest, WaveStripIsTwentyOneColumnsThroughItsControlPoints) {
  scenery.Update(0.01f, 0.0f);
  const Drawn d = Draw(scenery);
  const std::vector<vq::sVertex>& strip = d.vertices[4];
  ASSERT_EQ(strip.size(), 42u);
  ASSERT_EQ(d.indices[4].size(), 120u);
  for (int c = 0; c <= 20; ++c) {
    EXPECT_EQ(strip[2 * c].x, 32.0f * c);
    EXPECT_EQ(strip[2 * c].u, 0.5f);
    EXPECT_EQ(strip[2 * c].v, 0.0f);
    EXPECT_EQ(strip[2 * c + 1].v, 1.0f);
    EXPECT_EQ(strip[2 * c].colour.argb, 0xFF371D06u);
  }
  for (int k = 0; k <= 4; ++k) {  // x = 160 k lies on control point k + 1
    EXPECT_FLOAT_EQ(strip[10 * k].y, 400.0f + scenery.waveLow[k + 1]) << k;
    EXPECT_FLOAT_EQ(strip[10 * k + 1].y, 400.0f + scenery.waveHigh[k + 1]) << k;
  }
  EXPECT_EQ(std::vector<vq::u16>(d.indices[4].begin(), d.indices[4].begin() + 12),
            (std::vector<vq::u16>{0, 2, 3, 3, 1, 0, 2, 4, 5, 5, 3, 2}));
  for (const vq::sVertex& v : strip) {
    EXPECT_GT(v.y, 405.0f);
    EXPECT_LT(v.y, 475.0f);
  }
}

TEST_F(SceneryTest, OpsInTheirDrawOrdersWithTheirImages) {
  ASSERT_TRUE(vqtest::LoadGameData(engine));
  scenery.Load();
  EXPECT_EQ(scenery.grassImage, g_resources->GetImage("grass"));
  EXPECT_EQ(scenery.stoneImage, g_resources->GetImage("stone"));
  EXPECT_EQ(scenery.lineImage, g_resources->GetImage("line2"));
  EXPECT_EQ(scenery.cloudImage, g_resources->GetImage("clouds"));
  const Drawn d = Draw(scenery);
  EXPECT_EQ(d.orders, (std::vector<vq::u8>{0, 1, 2, 30, 31, 32, 33}));
  EXPECT_EQ(d.images, (std::vector<vq::iImage*>{nullptr, scenery.lineImage, scenery.cloudImage, nullptr,
                                               scenery.lineImage, scenery.stoneImage, scenery.grassImage}));
  EXPECT_EQ(d.vertices[2].size(), 20u);  // five clouds
  EXPECT_EQ(d.vertices[5].size(), 20u);  // five stones
  // The grass shows the upper 0.6875 of its image five times across.
  const std::vector<vq::sVertex>& grass = d.vertices[6];
  ASSERT_EQ(grass.size(), 4u);
  const float expected[4][4] = {{0, 389, 0, 0}, {640, 389, 5, 0}, {640, 400, 5, 0.6875f}, {0, 400, 0, 0.6875f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(grass[i].x, expected[i][0]);
    EXPECT_EQ(grass[i].y, expected[i][1]);
    EXPECT_EQ(grass[i].u, expected[i][2]);
    EXPECT_EQ(grass[i].v, expected[i][3]);
  }
  // A hidden stone is neither drawn nor pulsed.
  scenery.stones[1].hidden = true;
  EXPECT_EQ(Draw(scenery).vertices[5].size(), 16u);
}

// The frames a player sees: the daylight scenery of the title, and full power just after a beat (the
// left half of each; the right half is drawn the same way).
TEST_F(SceneryTest, FramesMatchTheirGoldenFrames) {
  ASSERT_TRUE(vqtest::LoadGameData(engine));
  scenery.Load();
  vq::SeedRandom(2718);
  scenery.Reset();
  scenery.Update(1.0f / 60, 0.0f);
  auto render = [&] {
    return engine.Render([&](vq::cLayer* layer) {
      scenery.DrawBack(layer);
      scenery.DrawFront(layer);
    });
  };
  const plat::d3d8test::Frame daylight = render();
  const std::filesystem::path data = VQ_TEST_DATA_DIR;
  EXPECT_TRUE(vqtest::MatchesGolden(vqtest::Crop(daylight, 0, 0, 320, 480), data / "scenery_power0.argb",
                                    folder / "scenery_power0.png"));

  for (int f = 0; f < 30; ++f) scenery.Update(1.0f / 60, 1.0f);
  scenery.OnBeat(0.01f);
  scenery.Update(1.0f / 60, 1.0f);
  const plat::d3d8test::Frame beat = render();
  EXPECT_TRUE(vqtest::MatchesGolden(vqtest::Crop(beat, 0, 0, 320, 480), data / "scenery_power1_beat.argb",
                                    folder / "scenery_power1_beat.png"));
}

}  // namespace
