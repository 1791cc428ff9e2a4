// The glyph blit on bitmaps FreeType can hand over besides packed 8-bit grey: padded rows, rows
// stored bottom up, 1-bit mono, and glyphs reaching past the atlas's right or bottom edge.
#include <gtest/gtest.h>

#include <vector>

#include "font_face.h"

namespace {

using vq::u32;

// A glyph slot holding a bitmap of the given mode, as FreeType would after rendering.
struct FakeGlyph {
  FT_GlyphSlotRec slot = {};
  FT_FaceRec face = {};
  std::vector<unsigned char> buffer;

  FakeGlyph(int width, int rows, int pitch, unsigned char mode, std::vector<unsigned char> bytes) : buffer(std::move(bytes)) {
    slot.bitmap.width = static_cast<unsigned>(width);
    slot.bitmap.rows = static_cast<unsigned>(rows);
    slot.bitmap.pitch = pitch;
    slot.bitmap.pixel_mode = mode;
    slot.bitmap.buffer = buffer.data();  // the start of the memory block, whichever row it holds
    face.glyph = &slot;
  }
};

// The atlas with a guard band around it, so a write outside its W x H shows.
struct GuardedAtlas {
  static constexpr u32 kGuard = 0xDEADBEEFu;
  int w, h;
  std::vector<u32> memory;
  explicit GuardedAtlas(int w_, int h_) : w(w_), h(h_), memory(static_cast<size_t>(w_) * h_ + 2 * 64, kGuard) {
    for (int i = 0; i < w * h; ++i) At(i) = 0;
  }
  u32& At(int i) { return memory[64 + i]; }
  u32* Pixels() { return &memory[64]; }
  bool GuardsIntact() const {
    for (int i = 0; i < 64; ++i) {
      if (memory[i] != kGuard || memory[memory.size() - 1 - i] != kGuard) return false;
    }
    return true;
  }
};

TEST(FontBlit, PaddedGreyRowsAreReadAtTheirPitch) {
  // 2 x 2 glyph, rows 4 bytes apart; the padding must not be copied.
  FakeGlyph g(2, 2, 4, FT_PIXEL_MODE_GRAY, {10, 20, 99, 99, 30, 40, 99, 99});
  GuardedAtlas atlas(4, 4);
  vq::FontBlitGlyph(atlas.Pixels(), 1, 1, 4, 4, &g.face);
  EXPECT_EQ(atlas.At(1 * 4 + 1), 10u << 24 | 0xFFFFFFu);
  EXPECT_EQ(atlas.At(1 * 4 + 2), 20u << 24 | 0xFFFFFFu);
  EXPECT_EQ(atlas.At(2 * 4 + 1), 30u << 24 | 0xFFFFFFu);
  EXPECT_EQ(atlas.At(2 * 4 + 2), 40u << 24 | 0xFFFFFFu);
  EXPECT_EQ(atlas.At(1 * 4 + 3), 0u);
  EXPECT_EQ(atlas.At(3 * 4 + 1), 0u);
}

TEST(FontBlit, NegativePitchStoresTheTopRowLast) {
  // Bottom row first in memory: {30, 40}, then the top row {10, 20}.
  FakeGlyph g(2, 2, -2, FT_PIXEL_MODE_GRAY, {30, 40, 10, 20});
  GuardedAtlas atlas(2, 2);
  vq::FontBlitGlyph(atlas.Pixels(), 0, 0, 2, 2, &g.face);
  EXPECT_EQ(atlas.At(0) >> 24, 10u);
  EXPECT_EQ(atlas.At(1) >> 24, 20u);
  EXPECT_EQ(atlas.At(2) >> 24, 30u);
  EXPECT_EQ(atlas.At(3) >> 24, 40u);
}

TEST(FontBlit, MonoBitsBecomeFullOrNoCoverage) {
  // 10 x 2 mono glyph: two bytes a row, most significant bit first.
  FakeGlyph g(10, 2, 2, FT_PIXEL_MODE_MONO, {0xA5, 0x80, 0x01, 0x40});
  GuardedAtlas atlas(10, 2);
  vq::FontBlitGlyph(atlas.Pixels(), 0, 0, 10, 2, &g.face);
  const int row0[10] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0};
  const int row1[10] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 1};
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(atlas.At(x), row0[x] ? 0xFFFFFFFFu : 0x00FFFFFFu) << x;
    EXPECT_EQ(atlas.At(10 + x), row1[x] ? 0xFFFFFFFFu : 0x00FFFFFFu) << x;
  }
  EXPECT_TRUE(atlas.GuardsIntact());
}

TEST(FontBlit, GlyphsReachingPastTheAtlasAreClipped) {
  // 6 x 6 of full coverage at (5, 5) in an 8 x 8 atlas: only the 3 x 3 corner is inside.
  FakeGlyph g(6, 6, 6, FT_PIXEL_MODE_GRAY, std::vector<unsigned char>(36, 255));
  GuardedAtlas atlas(8, 8);
  vq::FontBlitGlyph(atlas.Pixels(), 5, 5, 8, 8, &g.face);
  EXPECT_TRUE(atlas.GuardsIntact());
  int covered = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 5 && y >= 5;
      EXPECT_EQ(atlas.At(y * 8 + x), inside ? 0xFFFFFFFFu : 0u) << x << "," << y;
      covered += inside;
    }
  }
  EXPECT_EQ(covered, 9);
  // A glyph starting beyond the atlas writes nothing; the record keeps the clipped size.
  vq::FontBlitGlyph(atlas.Pixels(), 9, 2, 8, 8, &g.face);
  EXPECT_TRUE(atlas.GuardsIntact());
  EXPECT_EQ(vq::FontClipSpan(5, 6, 8), 3);
  EXPECT_EQ(vq::FontClipSpan(9, 6, 8), 0);
  EXPECT_EQ(vq::FontClipSpan(0, 6, 8), 6);
}

}  // namespace
