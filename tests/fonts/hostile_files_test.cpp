// Fonts the fuzzers found: whatever sizes a hostile file gives its glyphs, the glyph table holds what
// the atlas holds, so a glyph draws cut, never squeezed or stretched.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <vector>

#include "font_fixture.h"

namespace fonttest {
namespace {

// Digits and a few capitals whose units per em say 128 instead of 2048: at 25 pixels each glyph is
// about 300 pixels tall, past the 255 a glyph's size can hold.
const std::string kHugeGlyphs = std::string(VQ_TEST_DATA_DIR) + "/huge_glyphs.ttf";

struct Rendered {
  int width, rows, left, top, advance;
};

Rendered RenderWithFreeType(const std::string& path, int pixelSize, vq::u8 c) {
  Rendered r{};
  FT_Library library;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
  EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, pixelSize), 0);
  EXPECT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER), 0);
  r = {static_cast<int>(face->glyph->bitmap.width), static_cast<int>(face->glyph->bitmap.rows),
       face->glyph->bitmap_left, face->glyph->bitmap_top, static_cast<int>(face->glyph->advance.x / 64)};
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return r;
}

TEST_F(FontTest, GlyphsLargerThanTheTableCanHoldAreCutNotWrapped) {
  vq::cFont* f = Make(kHugeGlyphs, 25, Chars(33, 90));
  ASSERT_NE(f->atlas, nullptr);
  const float W = static_cast<float>(AtlasWidth(f));
  const float H = static_cast<float>(AtlasHeight(f));
  int cut = 0;
  for (vq::u8 c : std::string("0123456789SCORE:")) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c)));
    const Rendered full = RenderWithFreeType(kHugeGlyphs, 25, c);
    const vq::sGlyph& g = f->glyphs[c];
    ASSERT_GT(full.rows, 0);
    // The quad is as large as the part of the atlas it shows.
    EXPECT_EQ(static_cast<int>(g.width), static_cast<int>((g.uMax - g.uMin) * W + 0.5f));
    EXPECT_EQ(static_cast<int>(g.height), static_cast<int>((g.vMax - g.vMin) * H + 0.5f));
    const int top = static_cast<int>(g.vMin * H + 0.5f);
    EXPECT_EQ(g.height, std::min({full.rows, 255, static_cast<int>(H) - top}));
    EXPECT_EQ(g.width, std::min(full.width, 255));
    EXPECT_EQ(g.left, full.left);
    EXPECT_EQ(g.top, -full.top);
    EXPECT_EQ(g.advance, std::min(full.advance, 255));
    if (full.rows > 255) ++cut;
  }
  EXPECT_GT(cut, 0);  // the case the cut is for
}

}  // namespace
}  // namespace fonttest
