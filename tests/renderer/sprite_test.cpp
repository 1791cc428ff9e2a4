// The sprite and quad writers: quad layout and indices per primitive, texture coordinates from texel
// rectangles, the plain, scaled and rotated sprite, alpha, and sprites without an image.
#include <cmath>
#include <memory>

#include "fixture.h"

namespace {

// A layer over its own staging arrays with one op open, current for the sprite writers.
class WriterTest : public ::testing::Test {
 protected:
  // Sprites take no layer argument when they draw, so the fixture's layer has to be the global
  // current one before any test calls Draw, and the op must be open because the helpers below read
  // through `currentOp`.
  void SetUp() override {
    layer.Begin();
    vq::g_currentLayer = &layer;
    layer.BeginOp();
  }
  // The layer is a member and dies with the fixture, so the global pointer is cleared before it
  // can dangle.
  void TearDown() override { vq::g_currentLayer = nullptr; }

  int Vertices() const { return static_cast<int>(layer.currentOp->vertexEnd - layer.currentOp->vertexBegin); }
  // Two pointers in the braces cannot form a list of u16, so this picks the iterator-range
  // constructor and copies the op's indices.
  std::vector<vq::u16> Indices() const { return {layer.currentOp->indexBegin, layer.currentOp->indexEnd}; }
  // There is no bounds check; `i` must stay below Vertices().
  const vq::sVertex& V(int i) const { return layer.currentOp->vertexBegin[i]; }
  // Positions and texture coordinates of the first quad, vertex after vertex.
  std::vector<float> Positions(int first = 0) const {
    std::vector<float> p;
    // `first` counts vertices, not quads: the second quad starts at 4, the third at 8.
    for (int i = first; i < first + 4; ++i) {
      p.push_back(V(i).x);
      p.push_back(V(i).y);
    }
    return p;
  }
  std::vector<float> Uvs(int first = 0) const {
    std::vector<float> p;
    for (int i = first; i < first + 4; ++i) {
      p.push_back(V(i).u);
      p.push_back(V(i).v);
    }
    return p;
  }
  static vq::cImage Image(float w, float h) {
    vq::cImage image;
    image.width = w;
    image.height = h;
    return image;
  }

  // Both arrays are declared before `layer` because members are initialised in declaration order
  // and the layer's constructor takes their raw pointers.
  std::unique_ptr<vq::sVertex[]> vertices{new vq::sVertex[vq::cLayer::kMaxVertices]};
  std::unique_ptr<vq::u16[]> indices{new vq::u16[vq::cLayer::kMaxIndices]};
  vq::cLayer layer{vertices.get(), indices.get()};
};

}  // namespace

TEST_F(WriterTest, QuadLayoutAndIndicesPerPrimitive) {
  const struct {
    vq::ePrimitive primitive;
    // The full index list for two quads: two triangles each for triangles, four closed edges each
    // for lines, nothing for points. The second quad repeats the first pattern with 4 added.
    std::vector<vq::u16> indices;
  } cases[] = {
      {vq::PRIM_TRIANGLE_LIST, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}},
      {vq::PRIM_LINE_LIST, {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4}},
      {vq::PRIM_POINT_LIST, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.primitive);
    // Ends the op left open by SetUp or the previous case and restarts the layer, so that each
    // case counts from zero. The primitive is changed while no op is open.
    layer.EndOp();
    layer.Begin();
    layer.primitive = c.primitive;
    layer.BeginOp();
    vq::PutQuad(&layer, vq::rect(1, 2, 3, 4), vq::rect(0.1f, 0.2f, 0.3f, 0.4f), 0x11223344u);
    // AddRect takes the colour before the texture rectangle, the reverse of PutQuad. Written into
    // the same op, its indices have to continue at 4.
    layer.AddRect(vq::rect(5, 6, 7, 8), 0x55667788u, vq::rect::Unit);
    EXPECT_EQ(Vertices(), 8);
    EXPECT_EQ(layer.opVertexCount, 8);
    EXPECT_EQ(Indices(), c.indices);
    // Corners run top left, top right, bottom right, bottom left, with the rectangle given as x0,
    // y0, x1, y1.
    EXPECT_EQ(Positions(), (std::vector<float>{1, 2, 3, 2, 3, 4, 1, 4}));
    EXPECT_EQ(Uvs(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.2f, 0.3f, 0.4f, 0.1f, 0.4f}));
    EXPECT_EQ(Positions(4), (std::vector<float>{5, 6, 7, 6, 7, 8, 5, 8}));
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(V(i).z, 0.0f);
      EXPECT_EQ(V(i).colour, i < 4 ? 0x11223344u : 0x55667788u);
    }
  }
}

TEST_F(WriterTest, WritersNumberTheirVerticesFromTheOpsCount) {
  layer.AddVertex(vq::vec2(0, 0), vq::vec2(0, 0), 0);  // a vertex another writer indexes itself
  layer.opVertexCount = 1;
  // With one vertex already counted, the pattern 0, 1, 2, 2, 3, 0 becomes 1, 2, 3, 3, 4, 1, and
  // four more vertices bring the count to 5.
  vq::PutQuad(&layer, vq::rect(0, 0, 1, 1), vq::rect::Unit, 0);
  EXPECT_EQ(Indices(), (std::vector<vq::u16>{1, 2, 3, 3, 4, 1}));
  EXPECT_EQ(layer.opVertexCount, 5);
}

TEST_F(WriterTest, RotatedQuadTurnsClockwiseAboutTheCentre) {
  const float quarter = 1.5707963267948966f;
  // The rotation is passed as a (cos, sin) pair, and the first rectangle is relative to the centre
  // (100, 50).
  vq::PutRotatedQuad(&layer, vq::vec2(std::cos(quarter), std::sin(quarter)), vq::vec2(100, 50), vq::rect(-2, -1, 2, 1),
                     vq::rect(0, 0, 1, 1), 0xFFFFFFFFu);
  // (x, y) -> centre + (-y, x) for a quarter turn: the top-left corner goes to the top right.
  const std::vector<float> expected = {101, 48, 101, 52, 99, 52, 99, 48};
  const std::vector<float> got = Positions();
  // The cosine of the rounded quarter turn is tiny but not exactly zero, hence a tolerance instead
  // of equality.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << i;
  EXPECT_EQ(Uvs(), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
  EXPECT_EQ(Indices(), (std::vector<vq::u16>{0, 1, 2, 2, 3, 0}));
}

TEST_F(WriterTest, SpriteTextureCoordinatesFromTexelFrames) {
  vq::cImage gubb = Image(128, 64);
  vq::cImage title = Image(256, 128);
  // In the first case a 22 by 22 frame at texel (23, 42) ends at (45, 64), which is v = 1 in a
  // 64-high image. The last case has only one zero component, so the size is kept and u0 equals
  // u1; the image's size replaces it only when both are zero.
  const struct {
    vq::cImage* image;
    vq::vec2 size, texel;
    vq::rect uv;
    vq::vec2 drawnSize;
  } cases[] = {
      {&gubb, {22, 22}, {23, 42}, {23 / 128.0f, 42 / 64.0f, 45 / 128.0f, 1.0f}, {22, 22}},
      {&title, {0, 0}, {7, 9}, {0, 0, 1, 1}, {256, 128}},  // the whole image at its own size
      {&gubb, {0, 5}, {4, 8}, {4 / 128.0f, 8 / 64.0f, 4 / 128.0f, 13 / 64.0f}, {0, 5}},
  };
  for (const auto& c : cases) {
    // A copy, because CalcSpriteUV may write the drawn size back through this argument.
    vq::vec2 size = c.size;
    vq::rect uv;
    EXPECT_TRUE(vq::CalcSpriteUV(c.image, c.texel, size, uv));
    EXPECT_EQ(size, c.drawnSize);
    // Exact comparison works because the image sides are powers of two, so the divisions lose
    // nothing.
    EXPECT_EQ(std::vector<float>({uv.x0, uv.y0, uv.x1, uv.y1}),
              std::vector<float>({c.uv.x0, c.uv.y0, c.uv.x1, c.uv.y1}));
  }
  layer.image = &title;
  vq::sSprite whole(vq::vec2(0, 0), vq::vec2(0, 0), vq::vec2(0, 0), 0xFFFFFFFFu);
  whole.Draw(vq::vec2(10, 20));
  EXPECT_EQ(Positions(), (std::vector<float>{10, 20, 266, 20, 266, 148, 10, 148}));
  EXPECT_EQ(Uvs(), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
}

TEST_F(WriterTest, WithoutImageOnlyASizedSpriteDraws) {
  vq::vec2 size(0, 0);
  vq::rect uv(9, 9, 9, 9);
  // With neither an image nor a size there is nothing to take dimensions from, so the call reports
  // that nothing is to be drawn. One non-zero component is enough to change that.
  EXPECT_FALSE(vq::CalcSpriteUV(nullptr, vq::vec2(1, 1), size, uv));
  size = vq::vec2(3, 0);
  EXPECT_TRUE(vq::CalcSpriteUV(nullptr, vq::vec2(1, 1), size, uv));
  EXPECT_EQ(size, vq::vec2(3, 0));

  vq::sSprite empty(vq::vec2(0, 0), vq::vec2(5, 5), vq::vec2(0, 0), 0xFFFFFFFFu);
  empty.Draw(vq::vec2(1, 1));
  empty.DrawScaled(vq::vec2(1, 1), vq::vec2(2, 2));
  empty.DrawRotated(vq::vec2(1, 1), 0.5f, vq::vec2(1, 1));
  // All three draw calls must leave the op untouched, including the count that later writers
  // number from.
  EXPECT_EQ(Vertices(), 0);
  EXPECT_TRUE(Indices().empty());
  EXPECT_EQ(layer.opVertexCount, 0);

  vq::sSprite sized(vq::vec2(6, 4), vq::vec2(5, 5), vq::vec2(0, 0), 0xFFFFFFFFu);
  sized.Draw(vq::vec2(1, 1));
  EXPECT_EQ(Positions(), (std::vector<float>{1, 1, 7, 1, 7, 5, 1, 5}));
}

TEST_F(WriterTest, AlphaBelowOneScalesTheAlphaByteOnly) {
  // Half of 0xFF is 127.5 and the expected byte is 0x80, so truncating to 0x7F would fail. An
  // alpha of 2 must leave the colour as it is instead of overflowing the byte.
  const struct {
    float alpha;
    vq::u32 colour;
  } cases[] = {{0.5f, 0x80FFFFFFu}, {1.0f, 0xFFFFFFFFu}, {2.0f, 0xFFFFFFFFu}, {0.0f, 0x00FFFFFFu}};
  for (const auto& c : cases) {
    vq::sSprite sprite(vq::vec2(2, 2), vq::vec2(0, 0), vq::vec2(0, 0), 0xFFFFFFFFu);
    sprite.alpha = c.alpha;
    // The sprites pile up in one op, so each case checks only the four vertices from its own
    // start.
    const int first = Vertices();
    sprite.Draw(vq::vec2(0, 0));
    for (int i = first; i < first + 4; ++i) EXPECT_EQ(V(i).colour, c.colour) << c.alpha;
  }
}

TEST_F(WriterTest, PivotScaleAndRotationPlaceTheQuad) {
  vq::cImage image = Image(64, 64);
  layer.image = &image;
  vq::sSprite sprite(vq::vec2(10, 6), vq::vec2(0, 0), vq::vec2(5, 3), 0xFFFFFFFFu);

  sprite.Draw(vq::vec2(100, 100));
  const std::vector<float> plain = Positions(0);
  // The pivot (5, 3) is the middle of the 10 by 6 sprite, so it spans 5 and 3 units either side of
  // (100, 100).
  EXPECT_EQ(plain, (std::vector<float>{95, 97, 105, 97, 105, 103, 95, 103}));

  sprite.DrawRotated(vq::vec2(100, 100), 0.0f, vq::vec2(1, 1));
  // A zero angle at unit scale must match the plain path exactly, with no tolerance.
  EXPECT_EQ(Positions(4), plain);
  EXPECT_EQ(Uvs(4), Uvs(0));

  sprite.DrawScaled(vq::vec2(100, 100), vq::vec2(2, -1));  // a mirrored sprite keeps its pivot in place
  // The top-left offset (-5, -3) scales to (-10, 3), giving (90, 103): the quad is flipped
  // vertically about the pivot.
  EXPECT_EQ(Positions(8), (std::vector<float>{90, 103, 110, 103, 110, 97, 90, 97}));

  sprite.DrawRotated(vq::vec2(100, 100), 3.14159265f, vq::vec2(2, 2));
  const std::vector<float> turned = Positions(12);
  // Scaling comes to (-10, -6) for the top-left corner, and the half turn negates it to (10, 6),
  // hence (110, 106).
  const std::vector<float> expected = {110, 106, 90, 106, 90, 94, 110, 94};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(turned[i], expected[i], 1e-4f) << i;
  EXPECT_EQ(Indices().size(), 24u);
  // Six indices per quad put the fourth quad's first index at position 18, and it must name vertex
  // 12.
  EXPECT_EQ(Indices()[18], 12);
}
