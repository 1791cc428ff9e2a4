// The play field's ops: fifteen of them in their draw orders with their images, and the title, quit and
// pause ops above them; and what covers what in a drawn frame.
#include <gtest/gtest.h>

#include "d3d8/testing.h"
#include "game_fixture.h"
#include "world.h"

namespace {

using gametest::GameTest;

// Compares captured frames with lists of these rows: a test brings the game into a state, has a
// frame rendered and matches its ops by index, so a list must stand in draw order. A null image
// means the op must carry none. Two tests also read pixels of the presented frame, and one checks
// the mapping from world to screen on its own.
struct Expected {
  int order;
  const vq::iImage* image;
};

struct PlayDrawing : GameTest {
  // The highest order here is 110 and the title, quit and pause ops start at 240, so a test can
  // append their rows to a copy and the list stays sorted.
  std::vector<Expected> World() const {
    return {{0, nullptr},           {1, Image("line2")},       {2, Image("clouds")},     {3, Image("gubb")},
            {5, Image("fx")},       {6, Image("line")},        {7, Image("gubb")},       {10, FontAtlas("mini")},
            {15, Image("line")},    {20, nullptr},             {30, nullptr},            {31, Image("line2")},
            {32, Image("stone")},   {33, Image("grass")},      {110, FontAtlas("font")}};
  }
  void ExpectOps(const std::vector<const vq::cOp*>& ops, const std::vector<Expected>& expected) {
    // A failed ASSERT leaves this function before the loop can index past the shorter list; the
    // calling test itself carries on.
    ASSERT_EQ(ops.size(), expected.size()) << ::testing::PrintToString(Orders(ops));
    for (size_t i = 0; i < ops.size(); ++i) {
      SCOPED_TRACE(ops[i]->order);
      EXPECT_EQ(ops[i]->order, expected[i].order);
      EXPECT_EQ(ops[i]->image, expected[i].image);
      EXPECT_EQ(ops[i]->primitive, vq::PRIM_TRIANGLE_LIST);
    }
  }
};

TEST(WorldToScreen, TurnsThePlayFieldUpsideDownAboutTheGroundLine) {
  struct Case {
    vq::vec2 world, screen;
  };
  // Screen y is 400 minus world y and x is unchanged: -20 gives 420, and 500 gives -100, so points
  // off the screen are not clamped.
  const Case cases[] = {{{100, 0}, {100, 400}}, {{100, 400}, {100, 0}}, {{100, -20}, {100, 420}},
                        {{-30, 10}, {-30, 390}}, {{700, 500}, {700, -100}}};
  for (const Case& c : cases) {
    EXPECT_EQ(WorldToScreen(c.world), c.screen);
    EXPECT_EQ(WorldToScreen(c.world.x, c.world.y), c.screen);
  }
}

TEST_F(PlayDrawing, APlayFrameIsFifteenOpsInTheirDrawOrders) {
  ToPlay();
  game->Render();
  ExpectOps(FrameOps(), World());
  // Empty pools and a hero that has not appeared still get their ops, empty.
  for (int order : {3, 6, 7}) EXPECT_EQ(VertexCount(FrameOp(order)), 0) << order;
}

TEST_F(PlayDrawing, TheQuitFadeAndThePauseLieAboveThePlayField) {
  ToPlay();
  game->quitting = true;
  game->quitFade = 0.5f;
  game->SetSuspended(true);  // renders the paused frame itself
  std::vector<Expected> expected = World();
  expected.push_back({250, nullptr});
  expected.push_back({253, nullptr});
  expected.push_back({255, FontAtlas("font")});
  ExpectOps(FrameOps(), expected);
}

TEST_F(PlayDrawing, TheTitleAddsThreeOpsAndFourWithTheWhiteFlash) {
  ToTitle();
  game->Render();
  std::vector<Expected> expected = World();
  expected.push_back({240, Image("spire")});
  expected.push_back({241, Image("title")});
  expected.push_back({242, FontAtlas("font")});
  ExpectOps(FrameOps(), expected);

  // The same list serves for the second frame: 254 sorts after the title's 242, so the flash goes
  // on the end and makes nineteen ops.
  game->whiteFlash = 0.5f;
  game->Render();
  expected.push_back({254, nullptr});
  ExpectOps(FrameOps(), expected);
}

TEST_F(PlayDrawing, TheLogoLiesOverThePlayFieldInTwoOpsOfOneOrder) {
  StartGame();
  game->Update(2.0f);
  game->Render();
  std::vector<const vq::cOp*> ops = FrameOps();
  // Fifteen play field ops plus the logo's two; stopping here on another count keeps the indices
  // 15 and 16 valid.
  ASSERT_EQ(ops.size(), 17u);
  EXPECT_EQ(ops[15]->order, 240);
  EXPECT_EQ(ops[16]->order, 240);
  // Comparing the two bools with != holds when exactly one op has the logo image. Both share order
  // 240, so the test leaves open which comes first.
  EXPECT_TRUE((ops[15]->image == Image("logo")) != (ops[16]->image == Image("logo")));
}

TEST_F(PlayDrawing, TheGameOverScreenDrawsOnWhiteWithoutThePlayField) {
  ToPlay();
  game->SetMode(MODE_GAME_OVER);
  game->Update(2.0f);
  game->Render();
  ExpectOps(FrameOps(), {{5, Image("gubb")}, {6, FontAtlas("font")}});
  const plat::d3d8test::Frame frame = plat::d3d8test::LastPresented();
  ASSERT_EQ(frame.width, 640);
  // The mask drops the top byte, so just the 24 colour bits must be white.
  EXPECT_EQ(frame.At(20, 100) & 0x00FFFFFFu, 0x00FFFFFFu);
}

TEST_F(PlayDrawing, AnItemAtTheHerosPlaceCoversIt) {
  ToPlay();
  for (int& limit : game->pillField.pillLimit) limit = 0;
  game->hero.position = vq::vec2(320, 20);
  auto frame = [&](bool hero, bool skull) {
    game->hero.appeared = hero;
    cPill& item = game->pillField.items[0];
    // Emptying the slot on each call keeps the skull of an earlier frame out of the next one.
    item.Clear();
    if (skull) {
      item.InitSkull(vq::vec2(320, 20));
      // The test never calls Update here, so the skull is put straight into its alive, full size
      // state instead of growing into it.
      item.birthDelay = 0.0f;
      item.state = PILL_ALIVE;
      item.scale = 1.0f;
    }
    game->Render();
    return plat::d3d8test::LastPresented();
  };
  const plat::d3d8test::Frame bare = frame(false, false);
  const plat::d3d8test::Frame skullAlone = frame(false, true);
  const plat::d3d8test::Frame both = frame(true, true);
  const plat::d3d8test::Frame heroAlone = frame(true, false);
  ASSERT_EQ(both.width, 640);
  // Where the skull shows, it shows the same with the hero behind it; the hero shows around it.
  int skullPixels = 0, hidden = 0, heroPixels = 0;
  // World (320, 20) is screen (320, 380), since 400 - 20 = 380; the box reaches 11 pixels to each
  // side of that point.
  for (int x = 309; x <= 331; ++x)
    for (int y = 369; y <= 391; ++y) {
      if (skullAlone.At(x, y) == bare.At(x, y)) continue;
      ++skullPixels;
      hidden += both.At(x, y) != skullAlone.At(x, y);
    }
  // Row 365 lies four rows above the skull's box, so a change there comes from the hero. Without
  // this count, a hero that was never drawn would also leave nothing hidden.
  for (int x = 293; x <= 347; ++x) heroPixels += heroAlone.At(x, 365) != bare.At(x, 365);
  EXPECT_GT(skullPixels, 150);
  EXPECT_GT(heroPixels, 10);
  // With 160 skull pixels the limit is 40, so at most 39 may change when the hero is added.
  EXPECT_LT(hidden, skullPixels / 4) << "the hero lies over the skull";
}

}  // namespace
