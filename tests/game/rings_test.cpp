// Shock rings and the ring writer: the annulus's vertices and indices in the open op, the room test,
// the rings' growth, shrink, fade and release, the pool's lowest-free-slot rule, and one ring drawn
// through the rasteriser against its golden frame.
#include "rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/fixture.h"
#include "support/game_data.h"
#include "support/golden.h"
#include "support/headless.h"

namespace {

vq::u32 AlphaOf(vq::sColor c) { return c.argb >> 24; }

float Distance(const vq::sVertex& v, const vq::vec2& c) { return std::hypot(v.x - c.x, v.y - c.y); }

// ---------------------------------------------------------------------------------------------
// Lifetime, without a device

TEST(Ring, InitStartsAtTheEndTheRingMovesAwayFrom) {
  struct {
    float rate, progress;
  } const cases[] = {{5.0f, 0.0f}, {0.001f, 0.0f}, {-5.0f, 1.0f}, {-0.001f, 1.0f}};
  for (const auto& c : cases) {
    cRing ring;
    ring.Reset();
    ring.Init(0x80102030u, 30.0f, c.rate);
    EXPECT_FALSE(ring.free);
    EXPECT_EQ(ring.progress, c.progress) << c.rate;
    EXPECT_EQ(ring.rate, c.rate);
    EXPECT_EQ(ring.size, 30.0f);
    EXPECT_EQ(ring.colour, 0x80102030u);
  }
}

// Exactly 0 or 1 keeps the ring for one more frame; only leaving the range frees it.
TEST(Ring, UpdateFreesOnlyOnceProgressLeavesTheUnitRange) {
  struct Step {
    float dt, progress;
    bool free;
  };
  struct {
    float rate;
    std::vector<Step> steps;
  } const cases[] = {
      {5.0f, {{0.1f, 0.5f, false}, {0.1f, 1.0f, false}, {0.001f, 1.005f, true}}},
      {-5.0f, {{0.1f, 0.5f, false}, {0.1f, 0.0f, false}, {0.001f, -0.005f, true}}},
      {5.0f, {{0.2f, 1.0f, false}, {0.016f, 1.08f, true}}},  // a rate of 5 lives 0.2 s, drawn at 1 once more
      {5.0f, {{0.5f, 2.5f, true}}},                          // one long frame ends it at once
  };
  for (const auto& c : cases) {
    cRing ring;
    ring.Init(0xFF000000u, 30.0f, c.rate);
    for (const Step& s : c.steps) {
      ring.Update(s.dt);
      EXPECT_FLOAT_EQ(ring.progress, s.progress) << c.rate << " dt " << s.dt;
      EXPECT_EQ(ring.free, s.free) << c.rate << " dt " << s.dt;
    }
    // A free ring stays as it was.
    const float last = ring.progress;
    ring.Update(0.1f);
    EXPECT_EQ(ring.progress, last);
    EXPECT_TRUE(ring.free);
  }
}

TEST(RingPool, A101stSpawnIsDroppedAndTheNextTakesTheLowestFreedSlot) {
  cRingPool pool;
  pool.Reset();
  for (const cRing& r : pool.rings) EXPECT_TRUE(r.free);
  for (int i = 0; i < cRingPool::kCount; ++i) {
    // Ring 37 grows twice as fast as the others and is the first to end.
    pool.Spawn(vq::vec2(static_cast<float>(i), 7.0f), 0xFF000000u, 30.0f, i == 37 ? 10.0f : 5.0f);
  }
  pool.Spawn(vq::vec2(999.0f, 999.0f), 0xFFFFFFFFu, 50.0f, 5.0f);
  for (int i = 0; i < cRingPool::kCount; ++i) {
    EXPECT_FALSE(pool.rings[i].free);
    EXPECT_EQ(pool.rings[i].position, vq::vec2(static_cast<float>(i), 7.0f));
    EXPECT_EQ(pool.rings[i].colour, 0xFF000000u);
  }
  pool.Update(0.15f);
  EXPECT_TRUE(pool.rings[37].free);
  EXPECT_FLOAT_EQ(pool.rings[36].progress, 0.75f);

  pool.Spawn(vq::vec2(5.0f, 6.0f), 0xFF00FF00u, 12.0f, -5.0f);
  EXPECT_FALSE(pool.rings[37].free);
  EXPECT_EQ(pool.rings[37].position, vq::vec2(5.0f, 6.0f));
  EXPECT_EQ(pool.rings[37].progress, 1.0f);
  EXPECT_EQ(pool.rings[37].size, 12.0f);
  EXPECT_EQ(pool.rings[37].colour, 0xFF00FF00u);

  pool.Reset();
  for (const cRing& r : pool.rings) EXPECT_TRUE(r.free);
}

// ---------------------------------------------------------------------------------------------
// Drawing into the real engine's layer

class RingDrawTest : public vqtest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_TRUE(engine.Start(folder));
  }
  void TearDown() override {
    engine.Stop();
    StandInTest::TearDown();
  }

  // A layer with one op open, already holding one quad (four vertices) from an earlier writer.
  vq::cLayer* OpenOpAfterAQuad() {
    vq::cLayer* layer = engine.BeginFrame();
    layer->order = 6;
    layer->BeginOp();
    layer->AddRect(vq::rect(0, 0, 1, 1), 0xFFFFFFFFu, vq::rect::Unit);
    EXPECT_EQ(layer->opVertexCount, 4);
    return layer;
  }

  vqtest::HeadlessEngine engine;
};

// Three segments: four quads, the last one closing from the pair at angle 6.28 back to the first.
TEST_F(RingDrawTest, WriterAppendsPairsAndOpRelativeIndicesClosingTheRing) {
  vq::cLayer* layer = OpenOpAfterAQuad();
  const vq::vec2 centre(200.0f, 150.0f);
  DrawRing(layer, centre, 40.0f, 100.0f, 0x11223344u, 0x55667788u, 3, 0.25f);
  EXPECT_EQ(layer->opVertexCount, 4 + 8);
  layer->EndOp();
  const std::vector<const vq::cOp*> ops = vqtest::Ops(layer);
  ASSERT_EQ(ops.size(), 1u);
  const std::vector<vq::sVertex> v = vqtest::Vertices(*ops[0]);
  const std::vector<vq::u16> idx = vqtest::Indices(*ops[0]);
  ASSERT_EQ(v.size(), 12u);
  ASSERT_EQ(idx.size(), 6u + 24u);

  const std::vector<vq::u16> ring(idx.begin() + 6, idx.end());
  const std::vector<vq::u16> expected = {4, 5, 7, 7, 6, 4,  6, 7, 9, 9, 8, 6,  8, 9, 11, 11, 10, 8,
                                         10, 11, 5, 5, 4, 10};
  EXPECT_EQ(ring, expected);

  for (int i = 0; i <= 3; ++i) {
    const vq::sVertex& in = v[4 + 2 * i];
    const vq::sVertex& out = v[5 + 2 * i];
    const float angle = static_cast<float>(i) * 6.28f / 3.0f;
    EXPECT_NEAR(Distance(in, centre), 40.0f, 1e-4f) << i;
    EXPECT_NEAR(Distance(out, centre), 100.0f, 1e-4f) << i;
    EXPECT_NEAR(std::atan2(out.y - centre.y, out.x - centre.x), std::remainder(angle, 6.2831853f), 1e-5f) << i;
    EXPECT_EQ(in.u, 0.5f);
    EXPECT_EQ(in.v, 0.25f);
    EXPECT_EQ(out.u, 0.5f);
    EXPECT_EQ(out.v, 0.75f);
    EXPECT_EQ(in.colour, 0x11223344u);
    EXPECT_EQ(out.colour, 0x55667788u);
    EXPECT_EQ(in.z, 0.0f);
  }
  // Angle 0 is exact; the last pair stops short of a full turn, so a sliver closes the ring.
  EXPECT_EQ(v[4].x, 240.0f);
  EXPECT_EQ(v[4].y, 150.0f);
  EXPECT_EQ(v[5].x, 300.0f);
  EXPECT_LT(v[11].y, 150.0f - 0.3f);
  EXPECT_NEAR(v[11].y, 150.0f + 100.0f * std::sin(6.28f), 1e-4f);
  engine.EndFrame();
}

TEST_F(RingDrawTest, WriterCountsDoNotDependOnTheRadii) {
  struct {
    int segments;
    float r0, r1;
  } const cases[] = {{20, 0.0f, 0.0f}, {20, 30.0f, 38.0f}, {20, 500.0f, 5000.0f}, {70, 240.0f, 300.0f}, {1, 5, 10}};
  for (const auto& c : cases) {
    vq::cLayer* layer = engine.BeginFrame();
    layer->BeginOp();
    DrawRing(layer, vq::vec2(320, 200), c.r0, c.r1, 0xFF000000u, 0u, c.segments, 0.0f);
    EXPECT_EQ(layer->opVertexCount, 2 * c.segments + 2);
    const vq::cOp* op = layer->currentOp;
    EXPECT_EQ(op->vertexEnd - op->vertexBegin, 2 * c.segments + 2) << c.segments;
    EXPECT_EQ(op->indexEnd - op->indexBegin, 6 * (c.segments + 1)) << c.segments;
    // Texture coordinates across the whole column with v 0.
    EXPECT_EQ(op->vertexBegin[0].v, 0.0f);
    EXPECT_EQ(op->vertexBegin[1].v, 1.0f);
    if (c.r1 == 0.0f) {
      for (const vq::sVertex* p = op->vertexBegin; p != op->vertexEnd; ++p) EXPECT_EQ(vq::vec2(p->x, p->y), vq::vec2(320, 200));
    }
    layer->EndOp();
    engine.EndFrame();
  }
}

// A ring that would run past the frame's staging arrays writes nothing at all.
TEST_F(RingDrawTest, WriterLeavesOutARingThatDoesNotFitTheStagingArrays) {
  struct {
    int vertexRoom, indexRoom;
    bool written;
  } const cases[] = {{42, 126, true}, {41, 1000, false}, {1000, 125, false}};
  for (const auto& c : cases) {
    vq::cLayer* layer = engine.BeginFrame();
    layer->BeginOp();
    vq::cOp* op = layer->currentOp;
    op->vertexEnd = layer->vertexStaging + vq::cLayer::kMaxVertices - c.vertexRoom;
    op->indexEnd = layer->indexStaging + vq::cLayer::kMaxIndices - c.indexRoom;
    vq::sVertex* const vBefore = op->vertexEnd;
    vq::u16* const iBefore = op->indexEnd;
    layer->opVertexCount = 7;
    DrawRing(layer, vq::vec2(10, 10), 5.0f, 10.0f, 0xFF000000u, 0xFF000000u, 20, 0.25f);
    EXPECT_EQ(op->vertexEnd - vBefore, c.written ? 42 : 0) << c.vertexRoom << "/" << c.indexRoom;
    EXPECT_EQ(op->indexEnd - iBefore, c.written ? 126 : 0);
    EXPECT_EQ(layer->opVertexCount, c.written ? 7 + 42 : 7);
    // Leave the op empty again so nothing of it is drawn.
    op->vertexEnd = op->vertexBegin;
    op->indexEnd = op->indexBegin;
    layer->opVertexCount = 0;
    layer->EndOp();
    engine.EndFrame();
  }
}

// Radii, band width and fade by progress; the edge the ring moves away from is transparent.
TEST_F(RingDrawTest, RingDrawsItsBandWithTheFadeOnTheTrailingEdge) {
  struct {
    float progress, rate, alphaScale;
    vq::u32 colour;
    float r0, r1;
  } const cases[] = {
      {0.0f, 5.0f, 1.0f, 0xFF000000u, 0.0f, 6.0f},     // an attack's first frame: a point, invisible
      {0.5f, 5.0f, 1.0f, 0xFF102030u, 15.0f, 22.0f},
      {0.25f, -5.0f, 1.0f, 0xFF102030u, 7.5f, 14.0f},
      {1.0f, -5.0f, 1.0f, 0xFF000000u, 30.0f, 38.0f},  // widest, and nearly transparent
      {0.5f, 5.0f, 0.5f, 0x80FFFFFFu, 15.0f, 22.0f},
  };
  for (const auto& c : cases) {
    cRing ring;
    ring.Init(c.colour, 30.0f, c.rate);
    ring.position = vq::vec2(100.0f, 300.0f);
    ring.progress = c.progress;
    vq::cLayer* layer = engine.BeginFrame();
    layer->BeginOp();
    ring.Draw(layer, c.alphaScale);
    const vq::cOp* op = layer->currentOp;
    ASSERT_EQ(op->vertexEnd - op->vertexBegin, 42);
    ASSERT_EQ(op->indexEnd - op->indexBegin, 126);
    const vq::sVertex* v = op->vertexBegin;
    EXPECT_EQ(v[0].x, 100.0f + c.r0) << c.progress;
    EXPECT_EQ(v[1].x, 100.0f + c.r1) << c.progress;
    EXPECT_EQ(v[0].y, 300.0f);

    const vq::u32 peak = static_cast<vq::u32>(
        vq::FastRound(static_cast<float>(c.colour >> 24) * (std::sin(c.progress * 3.14f) * c.alphaScale)));
    const vq::u32 inner = c.rate > 0 ? 0 : peak;
    const vq::u32 outer = c.rate > 0 ? peak : 0;
    for (int i = 0; i < 42; i += 2) {
      EXPECT_EQ(AlphaOf(v[i].colour), inner) << c.progress << " " << i;
      EXPECT_EQ(AlphaOf(v[i + 1].colour), outer) << c.progress << " " << i;
      EXPECT_EQ(v[i].colour & 0xFFFFFFu, c.colour & 0xFFFFFFu);
      EXPECT_EQ(v[i + 1].colour & 0xFFFFFFu, c.colour & 0xFFFFFFu);
    }
    layer->EndOp();
    engine.EndFrame();
  }
}

TEST_F(RingDrawTest, PoolDrawsOnlyItsLiveRings) {
  cRingPool pool;
  pool.Reset();
  vq::cLayer* layer = engine.BeginFrame();
  layer->BeginOp();
  pool.Draw(layer);
  EXPECT_EQ(layer->currentOp->vertexEnd, layer->currentOp->vertexBegin);
  layer->EndOp();
  engine.EndFrame();

  pool.Spawn(vq::vec2(100, 100), 0xFF000000u, 30.0f, 5.0f);
  pool.Spawn(vq::vec2(200, 100), 0xFF000000u, 30.0f, -10.0f);
  pool.Spawn(vq::vec2(300, 100), 0xFF000000u, 30.0f, 2.0f);
  pool.Update(0.15f);  // the second ring shrinks past 0 and ends
  layer = engine.BeginFrame();
  layer->BeginOp();
  pool.Draw(layer);
  const vq::cOp* op = layer->currentOp;
  ASSERT_EQ(op->vertexEnd - op->vertexBegin, 84);
  EXPECT_EQ(op->indexEnd - op->indexBegin, 252);
  EXPECT_EQ(layer->opVertexCount, 84);
  // The two rings in slot order, indices continuing across them.
  EXPECT_NEAR(op->vertexBegin[0].x, 100.0f + 30.0f * 0.75f, 1e-4f);
  EXPECT_NEAR(op->vertexBegin[42].x, 300.0f + 30.0f * 0.3f, 1e-4f);
  EXPECT_EQ(op->indexBegin[126], 42);
  layer->EndOp();
  engine.EndFrame();
}

// A growing black ring halfway through, through the rasteriser with the game's "line" image.
TEST_F(RingDrawTest, DrawnRingMatchesTheGoldenFrame) {
  ASSERT_TRUE(vqtest::LoadGameData(engine));
  cRingPool pool;
  pool.Reset();
  pool.Spawn(vq::vec2(48.0f, 48.0f), 0xFF000000u, 30.0f, 5.0f);
  pool.Update(0.1f);
  const vq::sColor sky = 0xFFDDEEF8u;
  const plat::d3d8test::Frame frame = engine.Render(
      [&](vq::cLayer* layer) {
        layer->order = 6;
        layer->image = g_resources->GetImage("line");
        layer->BeginOp();
        pool.Draw(layer);
        layer->EndOp();
      },
      sky);
  ASSERT_EQ(frame.width, 640);
  // Nothing outside the ring's square; the band is dark, its middle still shows the sky.
  for (int y = 0; y < frame.height; ++y)
    for (int x = y < 96 ? 96 : 0; x < frame.width; ++x) ASSERT_EQ(frame.At(x, y), sky) << x << "," << y;
  EXPECT_EQ(frame.At(48, 48), sky);
  EXPECT_LT(frame.At(48 + 20, 48) & 0xFFu, 0x80u);  // radius 15 to 22
  const plat::d3d8test::Frame crop = vqtest::Crop(frame, 0, 0, 96, 96);
  EXPECT_TRUE(vqtest::MatchesGolden(crop, std::filesystem::path(VQ_TEST_DATA_DIR) / "ring_frame.argb",
                                    folder / "ring_frame.png"));
}

}  // namespace
