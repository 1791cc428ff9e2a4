// The start every game-object test makes: a headless engine with the registry and its 30 data files,
// a sprite drawn through the layer, its op read back, the layer rendered and the frame read back,
// and the registry gone before the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/fixture.h"
#include "support/game_data.h"
#include "support/headless.h"

namespace {

struct HeadlessGameTest : vqtest::StandInTest {};

TEST_F(HeadlessGameTest, RegistryLoadsAndASpriteReachesItsOpAndTheFrame) {
  vqtest::HeadlessEngine engine;
  ASSERT_TRUE(engine.Start(folder));
  ASSERT_TRUE(vqtest::LoadGameData(engine));
  vq::iImage* gubb = g_resources->GetImage("gubb");
  ASSERT_NE(gubb, nullptr);

  constexpr vq::u32 kBackground = 0xFF102030u;
  const plat::d3d8test::Frame frame = engine.Render(
      [&](vq::cLayer* layer) {
        layer->order = 5;
        layer->image = gubb;
        layer->BeginOp();
        vq::sSprite(vq::vec2(22, 22), vq::vec2(0, 0), vq::vec2(11, 11), 0xFFFFFFFFu).Draw(vq::vec2(100, 100));
        layer->EndOp();
      },
      kBackground);

  const std::vector<const vq::cOp*> ops = vqtest::Ops(engine.Layer());
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0]->image, gubb);
  EXPECT_EQ(ops[0]->order, 5);
  const std::vector<vq::sVertex> v = vqtest::Vertices(*ops[0]);
  ASSERT_EQ(v.size(), 4u);
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const vq::sVertex& p : v) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_EQ(minX, 89.0f);
  EXPECT_EQ(maxX, 111.0f);
  EXPECT_EQ(minY, 89.0f);
  EXPECT_EQ(maxY, 111.0f);
  EXPECT_EQ(vqtest::Indices(*ops[0]).size(), 6u);
  EXPECT_EQ(vqtest::LayerVertices(engine.Layer()).size(), 4u);

  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  EXPECT_EQ(frame.At(20, 20), kBackground);
  int covered = 0;
  for (int y = 89; y < 111; ++y)
    for (int x = 89; x < 111; ++x) covered += frame.At(x, y) != kBackground;
  EXPECT_GT(covered, 0) << "the sprite's texels reach the presented frame";
  EXPECT_EQ(frame.At(88, 100), kBackground);
  EXPECT_EQ(frame.At(111, 100), kBackground);

  engine.Stop();
  EXPECT_EQ(g_resources, nullptr);
  EXPECT_EQ(plat::d3d8test::LiveTextures(), 0) << "the registry released its images";
}

}  // namespace
