// Measuring and drawing text: widths to the first newline, the alignment offsets, the glyph quads a
// text writes into the layer's open op, and a drawn text through the rasteriser against its golden
// frame.
#include "font_fixture.h"
#include "support/golden.h"

namespace fonttest {
namespace {

using vq::u8;

class FontTextTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    font = Make(kSans, 25, Chars(33, 90));
    ASSERT_NE(font->atlas, nullptr);
  }
  vq::cFont* font = nullptr;
};

TEST_F(FontTextTest, WidthEndsAtTheFirstNewline) {
  EXPECT_EQ(font->GetTextWidth(""), 0.0f);
  EXPECT_EQ(font->GetTextWidth("\nAB"), 0.0f);
  EXPECT_EQ(font->GetTextWidth("AB\nCD"), font->GetTextWidth("AB"));
  EXPECT_EQ(font->GetTextWidth("AB"), static_cast<float>(font->glyphs['A'].advance + font->glyphs['A'].kerning['B'] +
                                                         font->glyphs['B'].advance));
}

TEST_F(FontTextTest, AlignmentOffsets) {
  // A text of odd width starts half a pixel less than half its width to the left when centred.
  const char* odd = nullptr;
  for (const char* t : {"A", "B", "AB", "HI", "STAGE: 1", "PAUSE", "LEVEL UP!"}) {
    if (static_cast<int>(font->GetTextWidth(t)) % 2 == 1) odd = t;
  }
  ASSERT_NE(odd, nullptr);
  const float w = font->GetTextWidth(odd);
  EXPECT_EQ(font->GetAlignOffset(vq::ALIGN_LEFT, odd), 0.0f);
  EXPECT_EQ(font->GetAlignOffset(vq::ALIGN_CENTER, odd), -(w - 1.0f) / 2.0f);
  EXPECT_EQ(font->GetAlignOffset(vq::ALIGN_RIGHT, odd), -w);
  EXPECT_EQ(font->GetAlignOffset(static_cast<vq::eAlign>(7), odd), 0.0f);

  EXPECT_EQ(font->GetVAlignOffset(vq::ALIGN_LEFT, 25.0f), 0.0f);
  EXPECT_EQ(font->GetVAlignOffset(vq::ALIGN_CENTER, 25.0f), 12.0f);
  EXPECT_EQ(font->GetVAlignOffset(vq::ALIGN_RIGHT, 25.0f), 25.0f);
  EXPECT_EQ(font->GetVAlignOffset(static_cast<vq::eAlign>(-1), 25.0f), 0.0f);
}

// The quads of "AV A\nZ" at (100.5, 200): three glyphs (the space has none, the newline ends the
// line), pen moved by kerning and advance, texture coordinates from the glyph records, and indices
// numbered from what the op already holds.
TEST_F(FontTextTest, DrawTextWritesOneQuadPerGlyph) {
  vq::iLayer* layer = device->BeginLayer();
  layer->image = font->atlas;
  layer->BeginOp();
  vq::cOp* op = layer->currentOp;
  layer->opVertexCount = 8;  // an earlier writer's vertices in the same op
  for (const char* align : {"left", "right"}) {
    const bool right = align[0] == 'r';
    const vq::sVertex* v = op->vertexEnd;
    const vq::u16* i = op->indexEnd;
    const vq::u16 first = layer->opVertexCount;
    font->DrawText(&device->layer, "AV A\nZ", vq::vec2(100.5f, 200.0f), 0xFF102030u,
                   right ? vq::ALIGN_RIGHT : vq::ALIGN_LEFT);
    ASSERT_EQ(op->vertexEnd - v, 12);
    ASSERT_EQ(op->indexEnd - i, 18);
    EXPECT_EQ(layer->opVertexCount, first + 12);

    const float width = font->GetTextWidth("AV A");
    float pen = right ? 100.5f - width : 100.5f;
    u8 prev = '\n';
    int quad = 0;
    for (u8 c : {'A', 'V', ' ', 'A'}) {
      pen += static_cast<float>(font->glyphs[prev].kerning[c]);
      prev = c;
      const vq::sGlyph& g = font->glyphs[c];
      if (g.width == 0) {
        pen += static_cast<float>(g.advance);
        continue;
      }
      const float x0 = pen + static_cast<float>(g.left), y0 = 200.0f + static_cast<float>(g.top);
      const float x1 = x0 + g.width, y1 = y0 + g.height;
      const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
      const float us[4] = {g.uMin, g.uMax, g.uMax, g.uMin}, vs[4] = {g.vMin, g.vMin, g.vMax, g.vMax};
      for (int k = 0; k < 4; ++k) {
        const vq::sVertex& vert = v[quad * 4 + k];
        EXPECT_EQ(vert.x, xs[k]);
        EXPECT_EQ(vert.y, ys[k]);
        EXPECT_EQ(vert.z, 0.0f);
        EXPECT_EQ(vert.colour, 0xFF102030u);
        EXPECT_EQ(vert.u, us[k]);
        EXPECT_EQ(vert.v, vs[k]);
      }
      const int n = first + quad * 4;
      const int expected[6] = {n, n + 1, n + 2, n + 2, n + 3, n};
      for (int k = 0; k < 6; ++k) EXPECT_EQ(i[quad * 6 + k], expected[k]);
      pen += static_cast<float>(g.advance);
      ++quad;
    }
    EXPECT_EQ(quad, 3);
    if (right) {
      EXPECT_EQ(pen, 100.5f);  // a right-aligned text ends exactly at pos.x
    }
  }
  layer->EndOp();
  device->EndLayer();
}

TEST_F(FontTextTest, AGlyphThatDoesNotFitTheStagingArraysWritesNothing) {
  vq::iLayer* layer = device->BeginLayer();
  layer->image = font->atlas;
  layer->BeginOp();
  vq::cOp* op = layer->currentOp;
  op->vertexEnd = device->layer.vertexStaging + vq::cLayer::kMaxVertices - 3;
  const vq::u16* indices = op->indexEnd;
  font->DrawChar(&device->layer, 'A', vq::vec2(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(op->vertexEnd, device->layer.vertexStaging + vq::cLayer::kMaxVertices - 3);
  EXPECT_EQ(op->indexEnd, indices);
  EXPECT_EQ(layer->opVertexCount, 0);
  op->vertexEnd = op->vertexBegin;
  layer->EndOp();
  device->EndLayer();
}

// One short text, centred, through the whole road: layer, batching, the rasteriser and the present.
TEST_F(FontTextTest, DrawnTextMatchesTheGoldenFrame) {
  const vq::sColor background = 0xFF203040u;
  const vq::sColor ink = 0xFFFFD040u;
  ASSERT_TRUE(device->BeginScene());
  device->Clear(background);
  vq::iLayer* layer = device->BeginLayer();
  layer->order = 10;
  layer->image = font->atlas;
  layer->BeginOp();
  font->DrawText(&device->layer, "KELP 42!", vq::vec2(128.0f, 40.0f), ink, vq::ALIGN_CENTER);
  layer->EndOp();
  device->EndLayer();
  device->EndScene();
  const plat::d3d8test::Frame frame = plat::d3d8test::LastPresented();
  ASSERT_EQ(frame.width, 640);

  // The crop the text lies in.
  const int cropW = 256, cropH = 64;
  const plat::d3d8test::Frame crop = vqtest::Crop(frame, 0, 0, cropW, cropH);
  int inked = 0;
  for (vq::u32 p : crop.pixels) inked += p == ink;
  // Outside the crop nothing was drawn; fully covered texels show the ink itself.
  for (int y = 0; y < frame.height; ++y) {
    for (int x = y < cropH ? cropW : 0; x < frame.width; ++x) ASSERT_EQ(frame.At(x, y), background) << x << "," << y;
  }
  EXPECT_GT(inked, 50);
  const float left = 128.0f + font->GetAlignOffset(vq::ALIGN_CENTER, "KELP 42!");
  EXPECT_EQ(frame.At(static_cast<int>(left) - 1, 30), background);

  EXPECT_TRUE(vqtest::MatchesGolden(crop, std::filesystem::path(VQ_TEST_DATA_DIR) / "text_frame.argb",
                                    folder / "text_frame.png"));
}

}  // namespace
}  // namespace fonttest
