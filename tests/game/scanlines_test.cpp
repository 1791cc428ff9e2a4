// The scanlines: the bands' random layout and its draw order, their rebuild clock, their faint colour
// growing with power; the beat rings' slots, their countdown and their drawing above power 0.5.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scanlines.h"
#include "support/fixture.h"
#include "support/headless.h"

namespace {

// Drives one scanlines object through a fresh, seeded engine per test and checks both its state
// and the vertices it emits. Layout tests replay the random generator from the same seed, so
// expected bands come from the same draws as the real ones. Timing tests call Update and compare
// state before and after. Drawing tests go through Drawn, which sets the power, records one frame
// and hands back its vertices, ring pairs ahead of band quads.
struct ScanlinesTest : vqtest::StandInTest {
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_TRUE(engine.Start(folder));
    // Seed before Reset: the reset draws the band layout from the shared generator, so the other
    // order would make each run start from different bands.
    vq::SeedRandom(77);
    scan.Reset();
  }
  void TearDown() override {
    engine.Stop();
    StandInTest::TearDown();
  }

  // What Draw writes into one op (order 1), as the scenery opens it.
  std::vector<vq::sVertex> Drawn(float power) {
    scan.power = power;
    vq::cLayer* layer = engine.BeginFrame();
    layer->order = 1;
    layer->BeginOp();
    scan.Draw(layer);
    layer->EndOp();
    const std::vector<const vq::cOp*> ops = vqtest::Ops(layer);
    // Anything but exactly one op yields an empty vector, so callers must check the size before
    // they index. The vertices are copied out before EndFrame.
    std::vector<vq::sVertex> v = ops.size() == 1 ? vqtest::Vertices(*ops[0]) : std::vector<vq::sVertex>();
    engine.EndFrame();
    return v;
  }

  // Compares only the entries below bandCount; whatever lies in the later slots does not count as
  // a difference.
  bool SameBands(const cScanlines& a, const cScanlines& b) {
    if (a.bandCount != b.bandCount) return false;
    for (int i = 0; i < a.bandCount; ++i)
      if (a.bands[i].y != b.bands[i].y || a.bands[i].height != b.bands[i].height) return false;
    return true;
  }

  vqtest::HeadlessEngine engine;
  cScanlines scan;
};

TEST_F(ScanlinesTest, BandsDrawHeightThenGapUntilTheyReach460) {
  for (vq::u32 seed : {1u, 2u, 3u, 99u, 12345u}) {
    SCOPED_TRACE(seed);
    vq::SeedRandom(seed);
    scan.RebuildBands();
    // The second seeding rewinds the generator, so the loop below must draw height before gap,
    // once each per band, or every later value shifts.
    vq::SeedRandom(seed);
    float y = 0.0f;
    int count = 0;
    while (count < 20) {
      const float height = vq::RandomRange(1.0f, 24.0f);
      const float gap = vq::RandomRange(1.0f, 24.0f);
      ASSERT_LT(count, scan.bandCount);
      EXPECT_EQ(scan.bands[count].y, y);
      EXPECT_EQ(scan.bands[count].height, height);
      // The sum is compared exactly, so the order of the float additions matters. With height 10
      // and gap 5, a band at 100 puts the next one at 115.
      y = gap + height + y;
      ++count;
      if (y >= 460.0f) break;
    }
    EXPECT_EQ(scan.bandCount, count);
    EXPECT_GE(scan.bandCount, 1);
    EXPECT_LE(scan.bandCount, 20);
    EXPECT_EQ(scan.bands[0].y, 0.0f);
    EXPECT_LT(scan.bands[scan.bandCount - 1].y, 460.0f);
  }
}

TEST_F(ScanlinesTest, BandsAreRebuiltWhenTheClockPassesOneAtMostOnceAFrame) {
  const struct {
    std::vector<float> frames;
    // The clock gains 30 a second. Steps of 0.02 add 0.6: 0.6 no, 1.2 rebuilds and leaves 0.2, 0.8
    // no, 1.4 rebuilds. After the long frame it goes 3 to 2, then 2 to 1, and exactly 1 does not
    // rebuild.
    std::vector<bool> rebuilt;
  } rows[] = {
      {{0.02f, 0.02f, 0.02f, 0.02f}, {false, true, false, true}},
      // A long frame adds 3 but takes only 1 away: the surplus goes in the following frames.
      {{0.1f, 0.0f, 0.0f, 0.0f}, {true, true, false, false}},
  };
  for (const auto& row : rows) {
    scan.Reset();
    std::vector<bool> rebuilt;
    for (float dt : row.frames) {
      // A full copy, since Update changes the bands in place; a rebuild shows up only as a changed
      // layout.
      const cScanlines before = scan;
      scan.Update(dt, 0.0f);
      rebuilt.push_back(!SameBands(before, scan));
    }
    EXPECT_EQ(rebuilt, row.rebuilt) << "first frame " << row.frames[0];
  }
}

TEST_F(ScanlinesTest, BandsAreWhiteAndFaintGrowingWithPowerUpTo03) {
  const struct {
    float power;
    vq::u32 alpha;
  } rows[] = {{0.0f, 0}, {0.1f, 5}, {0.3f, 15}, {0.5f, 15}, {1.0f, 15}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.power);
    const std::vector<vq::sVertex> v = Drawn(row.power);  // no ring runs
    // Power 0 still writes every band's quad, merely with alpha 0.
    ASSERT_EQ(v.size(), 4u * scan.bandCount);
    for (int i = 0; i < scan.bandCount; ++i) {
      const sScanBand& b = scan.bands[i];
      const vq::sVertex* q = &v[4 * i];
      EXPECT_EQ(q[0].x, 0.0f);
      EXPECT_EQ(q[0].y, b.y);
      EXPECT_EQ(q[2].x, 640.0f);
      EXPECT_EQ(q[2].y, b.y + b.height);
      EXPECT_EQ(q[0].u, 0.0f);
      EXPECT_EQ(q[2].v, 1.0f);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(q[k].colour.argb, (row.alpha << 24) | 0x00FFFFFFu);
    }
  }
}

TEST_F(ScanlinesTest, BeatRingsTakeTheFirstFreeSlotAndRunOneSecond) {
  for (int i = 0; i < 50; ++i) scan.AddBeatRing(10.0f + i);
  scan.AddBeatRing(99.0f);  // the 51st is dropped
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(scan.rings[i].t, 1.0f);
    EXPECT_EQ(scan.rings[i].width, 10.0f + i);
  }
  // Sets up an overshoot: 0.01 - 0.015 gives -0.005, so a slot must count as free at or below 0,
  // not just at 0. It is then the only free slot, and the next ring has to land there.
  scan.rings[7].t = 0.01f;
  scan.Update(0.015f, 0.0f);  // ring 7 goes slightly below 0: free again
  EXPECT_LE(scan.rings[7].t, 0.0f);
  EXPECT_FLOAT_EQ(scan.rings[8].t, 0.985f);
  scan.AddBeatRing(42.0f);
  EXPECT_EQ(scan.rings[7].t, 1.0f);
  EXPECT_EQ(scan.rings[7].width, 42.0f);
  // Free rings are not counted down further.
  scan.Reset();
  scan.Update(0.5f, 0.0f);
  for (const sBeatRing& r : scan.rings) EXPECT_EQ(r.t, 0.0f);
}

TEST_F(ScanlinesTest, RingsShrinkTowardsTheirPointAndShowOnlyAbovePowerHalf) {
  scan.AddBeatRing(30.0f);
  scan.Update(0.5f, 0.0f);  // t 0.5: half size, most opaque
  // Taken after the Update, which may have rebuilt the bands with another count; drawing leaves
  // the count alone.
  const size_t bands = 4u * scan.bandCount;
  const struct {
    float power;
    bool drawn;
    // At t 0.5 the sine fade is at its peak of 1, so only power scales the alpha: it climbs from 0
    // at power 0.5 to 255 at 1, and 0.75 gives 127.5, rounded to 128.
    vq::u32 alpha;
  } rows[] = {{0.0f, false, 0}, {0.5f, false, 0}, {0.75f, true, 128}, {1.0f, true, 255}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.power);
    const std::vector<vq::sVertex> v = Drawn(row.power);
    if (!row.drawn) {
      EXPECT_EQ(v.size(), bands);
      continue;
    }
    // Rings come first, then the bands.
    ASSERT_EQ(v.size(), 142u + bands);
    // 70 segments make 71 inner and outer pairs, hence 142 vertices. The inner radius is 240 times
    // t, here 120.
    for (int i = 0; i <= 70; ++i) {
      const vq::sVertex& in = v[2 * i];
      const vq::sVertex& out = v[2 * i + 1];
      EXPECT_NEAR(std::hypot(in.x - 320.0f, in.y - 200.0f), 120.0f, 0.01f);
      EXPECT_NEAR(std::hypot(out.x - 320.0f, out.y - 200.0f), 150.0f, 0.01f);
      EXPECT_EQ(in.colour.argb, row.alpha << 24);
      EXPECT_EQ(out.colour.argb, 0u);
      EXPECT_EQ(in.v, 0.0f);
      EXPECT_EQ(out.v, 1.0f);
    }
  }
  // A quarter second later the ring is smaller and fainter.
  scan.Update(0.25f, 0.0f);
  const std::vector<vq::sVertex> later = Drawn(1.0f);
  // Only a lower bound, because this last Update may have changed the number of bands behind the
  // ring.
  ASSERT_GE(later.size(), 142u);
  EXPECT_NEAR(std::hypot(later[0].x - 320.0f, later[0].y - 200.0f), 60.0f, 0.01f);
  // At t 0.25 the sine is about 0.707, so the alpha is 180; the inner radius is 240 * 0.25 = 60.
  EXPECT_EQ(later[0].colour.argb, static_cast<vq::u32>(vq::FastRound(255.0f * std::sin(3.14159274f * 0.25f))) << 24);
}

}  // namespace
