// Building a font: the atlas size the trial layout picks, where glyphs land in it and what the atlas
// holds, the character list's effect on the glyph table, kerning, and the failure paths.
#include <algorithm>
#include <cstring>

#include "font_library.h"
#include "font_fixture.h"

// Glyphs rendered through FreeType so far (render_count.cpp).
extern int g_glyphRenders;

namespace fonttest {
namespace {

using vq::u8;

struct AtlasCase {
  const char* name;
  std::string path;
  int pixelSize;
  int first, last;
  int width, height;
};

// Sizes measured independently for the game's faces; 64 x 128 comes before 128 x 128 (height first).
class AtlasSizeTest : public FontTest, public ::testing::WithParamInterface<AtlasCase> {};

TEST_P(AtlasSizeTest, FollowsTheDoublingSequence) {
  const AtlasCase& k = GetParam();
  vq::cFont* f = Make(k.path, k.pixelSize, Chars(k.first, k.last));
  ASSERT_NE(f->atlas, nullptr);
  EXPECT_EQ(AtlasWidth(f), k.width);
  EXPECT_EQ(AtlasHeight(f), k.height);
}

INSTANTIATE_TEST_SUITE_P(Faces, AtlasSizeTest,
                         ::testing::Values(AtlasCase{"Digits15", kSans, 15, '0', '9', 64, 64},
                                           AtlasCase{"Sans15", kSans, 15, 33, 90, 64, 128},
                                           AtlasCase{"CondensedBold15", kSansCondensedBold, 15, 33, 90, 128, 128},
                                           AtlasCase{"Sans25", kSans, 25, 33, 90, 128, 256},
                                           AtlasCase{"CondensedBold25", kSansCondensedBold, 25, 33, 90, 128, 256}),
                         [](const ::testing::TestParamInfo<AtlasCase>& info) { return std::string(info.param.name); });

// Every glyph of the list lies inside the atlas, one empty column after the previous glyph of its row
// and one empty row below the tallest glyph of the row above; the atlas holds exactly FreeType's
// coverage there as white with alpha, and nothing anywhere else.
TEST_F(FontTest, GlyphsArePackedInsideTheAtlasOneTexelApart) {
  const std::vector<u8> chars = Chars(33, 90);
  vq::cFont* f = Make(kSans, 25, chars);
  ASSERT_NE(f->atlas, nullptr);
  const int W = AtlasWidth(f), H = AtlasHeight(f);
  const std::vector<Placed> placed = PlacedGlyphs(f, chars);
  ASSERT_EQ(placed.size(), chars.size());

  int rowY = 0, rowH = 0, nextX = 0;
  for (const Placed& p : placed) {
    SCOPED_TRACE(std::string(1, static_cast<char>(p.c)));
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x + p.w, W);
    EXPECT_LE(p.y + p.h, H);
    if (p.y == rowY) {
      EXPECT_EQ(p.x, nextX);
    } else {
      EXPECT_EQ(p.x, 0);
      EXPECT_EQ(p.y, rowY + rowH + 1);
      rowY = p.y;
      rowH = 0;
    }
    rowH = std::max(rowH, p.h);
    nextX = p.x + p.w + 1;
  }

  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, kSans.c_str(), 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 25), 0);
  std::vector<int> owner(static_cast<size_t>(W) * H, -1);
  const vq::u32* pixels = f->atlas->Lock();
  ASSERT_NE(pixels, nullptr);
  for (size_t i = 0; i < placed.size(); ++i) {
    const Placed& p = placed[i];
    ASSERT_EQ(FT_Load_Char(face, p.c, FT_LOAD_RENDER), 0);
    ASSERT_EQ(static_cast<int>(face->glyph->bitmap.width), p.w);
    ASSERT_EQ(static_cast<int>(face->glyph->bitmap.rows), p.h);
    for (int r = 0; r < p.h; ++r) {
      for (int c = 0; c < p.w; ++c) {
        const vq::u32 coverage = face->glyph->bitmap.buffer[r * face->glyph->bitmap.pitch + c];
        ASSERT_EQ(pixels[(p.y + r) * W + p.x + c], coverage << 24 | 0x00FFFFFFu) << "glyph " << p.c;
        owner[(p.y + r) * W + p.x + c] = static_cast<int>(i);
      }
    }
  }
  for (int t = 0; t < W * H; ++t) {
    if (owner[t] < 0) {
      ASSERT_EQ(pixels[t], 0u) << "texel " << t % W << "," << t / W;
    }
  }
  f->atlas->Unlock();
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// At 2 px DejaVu's copyright sign is 5 rows tall, more than the trial layout allows for a row, so
// enough of them push the last one past the bottom of a 64 x 64 atlas: it is blitted and recorded
// cut at the atlas's edge, its width and bearing untouched.
TEST_F(FontTest, AGlyphTallerThanTheLowestRowIsCutAtTheAtlasEdge) {
  const std::vector<u8> chars(220, 0xA9);
  vq::cFont* f = Make(kSans, 2, chars);
  ASSERT_NE(f->atlas, nullptr);
  ASSERT_EQ(AtlasWidth(f), 64);
  ASSERT_EQ(AtlasHeight(f), 64);

  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, kSans.c_str(), 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 2), 0);
  ASSERT_EQ(FT_Load_Char(face, 0xA9, FT_LOAD_RENDER), 0);
  const int fullHeight = static_cast<int>(face->glyph->bitmap.rows);
  const int fullWidth = static_cast<int>(face->glyph->bitmap.width);
  const int bearing = face->glyph->bitmap_left;
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  const vq::sGlyph& g = f->glyphs[0xA9];
  const int y = static_cast<int>(g.vMin * 64.0f);
  ASSERT_GT(y + fullHeight, 64);  // the case the cut is for
  EXPECT_EQ(g.height, 64 - y);
  EXPECT_EQ(g.vMax, 1.0f);
  EXPECT_EQ(g.width, fullWidth);
  EXPECT_EQ(g.uMax - g.uMin, static_cast<float>(fullWidth) / 64.0f);
  EXPECT_EQ(g.left, bearing);
}

TEST_F(FontTest, GameListHasNoLowerCaseAndAHalfSizeSpace) {
  for (int size : {25, 15}) {
    SCOPED_TRACE(size);
    vq::cFont* f = Make(kSans, size, Chars(33, 90));
    for (int c = 'a'; c <= 'z'; ++c) {
      EXPECT_EQ(f->glyphs[c].width, 0);
      EXPECT_EQ(f->glyphs[c].advance, 0);
    }
    EXPECT_EQ(f->GetTextWidth("abc xyz"), static_cast<float>(size >> 1));
    EXPECT_EQ(f->glyphs[' '].advance, size >> 1);  // 12 and 7
    EXPECT_EQ(f->glyphs[' '].width, 0);
    EXPECT_GT(f->glyphs['A'].advance, 0);
    EXPECT_GT(f->glyphs['A'].width, 0);
    EXPECT_LT(f->glyphs['A'].top, 0);  // above the baseline
  }
}

TEST_F(FontTest, NullPathOrSizeZeroBuildsNothingButTheSpace) {
  const std::vector<u8> chars = Chars(33, 90);
  vq::cFont noPath;
  ASSERT_TRUE(noPath.CreateFromTTF(device, nullptr, 25, chars.data(), 58));
  EXPECT_EQ(noPath.atlas, nullptr);
  EXPECT_EQ(noPath.glyphs[' '].advance, 12);
  EXPECT_EQ(noPath.GetTextWidth("A Z"), 12.0f);

  vq::cFont sizeZero;
  ASSERT_TRUE(sizeZero.CreateFromTTF(device, kSans.c_str(), 0, chars.data(), 58));
  EXPECT_EQ(sizeZero.atlas, nullptr);
  EXPECT_EQ(sizeZero.GetTextWidth("A Z"), 0.0f);

  vq::iFont* made = device->CreateTTFFromFile(nullptr, 15, chars.data(), 58);
  fonts.push_back(made);
  EXPECT_EQ(static_cast<vq::cFont*>(made)->glyphs[' '].advance, 7);
  EXPECT_EQ(Log().find("failed"), std::string::npos);
}

TEST_F(FontTest, EmptyListGivesTheSmallestAtlasAndNoGlyphs) {
  const u8 none[1] = {'A'};
  vq::iFont* made = device->CreateTTFFromFile(kSans.c_str(), 25, none, 0);
  fonts.push_back(made);
  vq::cFont* f = static_cast<vq::cFont*>(made);
  ASSERT_NE(f->atlas, nullptr);
  EXPECT_EQ(AtlasWidth(f), 64);
  EXPECT_EQ(AtlasHeight(f), 64);
  for (int c = 0; c < 256; ++c) {
    if (c != ' ') {
      EXPECT_EQ(f->glyphs[c].width | f->glyphs[c].advance, 0) << c;
    }
  }
  EXPECT_EQ(f->glyphs[' '].advance, 12);
  EXPECT_EQ(Log().find("failed"), std::string::npos);
}

TEST_F(FontTest, DefaultListIsDigitsAndSomeLowerCase) {
  vq::iFont* made = device->CreateTTFFromFile(kSans.c_str(), 15, nullptr, 0);
  fonts.push_back(made);
  const vq::cFont* f = static_cast<vq::cFont*>(made);
  for (const char* c = "0123456789abcdefghkl"; *c; ++c) EXPECT_GT(f->glyphs[static_cast<u8>(*c)].width, 0) << *c;
  for (const char* c = "ijmnA"; *c; ++c) EXPECT_EQ(f->glyphs[static_cast<u8>(*c)].width, 0) << *c;
}

// DejaVu Sans kerns A before V by -2 px at 25 px (FreeType: -128 in 26.6).
TEST_F(FontTest, KerningEntersTheWidth) {
  vq::cFont* f = Make(kSans, 25, Chars(33, 90));
  const vq::sGlyph& a = f->glyphs['A'];
  const vq::sGlyph& v = f->glyphs['V'];
  EXPECT_EQ(a.kerning['V'], -2);
  EXPECT_EQ(f->GetTextWidth("AV"), static_cast<float>(a.advance + a.kerning['V'] + v.advance));
  EXPECT_EQ(f->GetTextWidth("AV"), f->GetTextWidth("A") + f->GetTextWidth("V") - 2.0f);
  EXPECT_EQ(f->glyphs['\n'].kerning['A'], 0);  // the newline is not listed
  EXPECT_EQ(a.kerning['a'], 0);                // nor lower case
}

TEST_F(FontTest, BytesAboveAsciiIndexAsUnsigned) {
  // 0xC8 is E with grave, 0x80 the euro sign in the system code page.
  const std::vector<u8> chars = {'E', 0xC8, 0x80};
  vq::cFont* f = Make(kSans, 25, chars);
  const vq::sGlyph& grave = f->glyphs[0xC8];
  ASSERT_GT(grave.width, 0);
  EXPECT_GT(f->glyphs[0x80].width, 0);
  EXPECT_EQ(grave.advance, f->glyphs['E'].advance);
  EXPECT_LT(grave.top, f->glyphs['E'].top);  // the accent reaches higher
  EXPECT_EQ(f->GetTextWidth("\xC8"), static_cast<float>(grave.advance));
  EXPECT_EQ(f->GetTextWidth("\xC8\x80"), static_cast<float>(grave.advance + grave.kerning[0x80] + f->glyphs[0x80].advance));
}

struct BadInput {
  const char* name;
  int pixelSize;
  enum { kMissing, kTruncated, kGarbage, kGood } file;
};

class FontFailureTest : public FontTest, public ::testing::WithParamInterface<BadInput> {};

// Each failure logs the factory's line once and leaves a font that measures 0 and draws nothing.
TEST_P(FontFailureTest, GivesAnEmptyFontAndOneLogLine) {
  const BadInput& k = GetParam();
  const std::filesystem::path path = folder / "bad.ttf";
  const std::string good = ReadFile(kSans);
  if (k.file == BadInput::kTruncated) {
    ASSERT_TRUE(vqtest::WriteFile(path, good.substr(0, 2000)));
  }
  if (k.file == BadInput::kGarbage) {
    ASSERT_TRUE(vqtest::WriteFile(path, std::string(4096, '\x5A')));
  }
  const std::string file = k.file == BadInput::kGood ? kSans : path.string();
  vq::cFont* f = Make(file, k.pixelSize, Chars(33, 90));
  EXPECT_EQ(f->atlas, nullptr);
  EXPECT_EQ(f->GetTextWidth("A Z"), 0.0f);
  const std::string log = Log();
  const size_t at = log.find("'CreateTTFFromFile' failed.\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(log.find("'CreateTTFFromFile' failed.", at + 1), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Inputs, FontFailureTest,
                         ::testing::Values(BadInput{"MissingFile", 25, BadInput::kMissing},
                                           BadInput{"TruncatedFile", 25, BadInput::kTruncated},
                                           BadInput{"GarbageFile", 25, BadInput::kGarbage},
                                           BadInput{"NegativeSize", -1, BadInput::kGood},
                                           BadInput{"SizeBeyondAnyAtlas", 30000, BadInput::kGood}),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// Without the FreeType library every build fails at opening the face, with the factory's line.
TEST_F(FontTest, WithoutFreeTypeEveryBuildFails) {
  vq::DoneFreeType();
  vq::cFont* f = Make(kSans, 25, Chars(33, 90));
  const bool restarted = vq::InitFreeType();
  EXPECT_EQ(f->atlas, nullptr);
  EXPECT_EQ(f->GetTextWidth("A Z"), 0.0f);
  EXPECT_NE(Log().find("'CreateTTFFromFile' failed.\n"), std::string::npos);
  ASSERT_TRUE(restarted);
}

// Glyphs too big for the largest atlas stop the doubling: the build fails in bounded time.
TEST_F(FontTest, HugeGlyphsStopTheTrialLayoutAtTheCap) {
  vq::cFont* f = Make(kSans, 3000, Chars('A', 'Z'));
  EXPECT_EQ(f->atlas, nullptr);
  EXPECT_NE(Log().find("'CreateTTFFromFile' failed."), std::string::npos);
}

// The trial layout measures each glyph once without rendering it, so a build renders each placed glyph
// once, however often the atlas doubles (here from 64 x 64 to 128 x 256).
TEST_F(FontTest, EachGlyphIsRenderedOnce) {
  const std::vector<u8> chars = Chars(33, 90);
  g_glyphRenders = 0;
  vq::cFont* f = Make(kSans, 25, chars);
  ASSERT_NE(f->atlas, nullptr);
  ASSERT_EQ(AtlasHeight(f), 256);
  EXPECT_EQ(g_glyphRenders, static_cast<int>(chars.size()));
}

// DejaVu Sans with its units per em (2048) damaged, which scales every glyph up by as much.
std::string WriteDamagedScale(const std::filesystem::path& folder, int unitsPerEm) {
  std::string bytes = ReadFile(kSans);
  const auto big = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | static_cast<u8>(bytes[at + i]);
    return v;
  };
  size_t head = 0;
  for (uint32_t i = 0; i < big(4, 2); ++i)
    if (bytes.compare(12 + 16 * i, 4, "head") == 0) head = big(12 + 16 * i + 8, 4);
  EXPECT_EQ(big(head + 18, 2), 2048u);
  bytes[head + 18] = static_cast<char>(unitsPerEm >> 8);
  bytes[head + 19] = static_cast<char>(unitsPerEm);
  const std::string path = (folder / ("scale-" + std::to_string(unitsPerEm) + ".ttf")).string();
  EXPECT_TRUE(vqtest::WriteFile(path, bytes));
  return path;
}

// With units per em at 20, glyphs are about a hundred times their size: at the game's 15 and 25 pixels
// they cannot all fit the largest atlas, and at 3000 one alone cannot. The build fails in the trial
// layout, having rendered nothing, with the factory's one line each time.
TEST_F(FontTest, ADamagedScaleFailsBeforeAnyGlyphIsRendered) {
  const std::string path = WriteDamagedScale(folder, 20);
  for (int size : {15, 25, 3000}) {
    SCOPED_TRACE(size);
    g_glyphRenders = 0;
    vq::cFont* f = Make(path, size, Chars(33, 90));
    EXPECT_EQ(f->atlas, nullptr);
    EXPECT_EQ(f->GetTextWidth("A Z"), 0.0f);
    EXPECT_EQ(g_glyphRenders, 0);
  }
  const std::string log = Log();
  size_t lines = 0;
  for (size_t at = log.find("'CreateTTFFromFile' failed.\n"); at != std::string::npos;
       at = log.find("'CreateTTFFromFile' failed.\n", at + 1))
    ++lines;
  EXPECT_EQ(lines, 3u);
}

// Scaled up less (units per em at 54), the glyphs at 15 pixels still fit an atlas of the largest
// height: the font builds, rendering each glyph once.
TEST_F(FontTest, ADamagedScaleWhoseGlyphsFitTheLargestAtlasBuilds) {
  const std::vector<u8> chars = Chars(33, 90);
  g_glyphRenders = 0;
  vq::cFont* f = Make(WriteDamagedScale(folder, 54), 15, chars);
  ASSERT_NE(f->atlas, nullptr);
  EXPECT_EQ(AtlasHeight(f), vq::kMaxAtlasSide);
  EXPECT_EQ(g_glyphRenders, static_cast<int>(chars.size()));
  EXPECT_NE(f->glyphs[static_cast<u8>('A')].width, 0);
}

TEST_F(FontTest, AByteTheCodePageCannotConvertHasGlyphIndexZero) {
  vq::sFontFace face;
  face.path = kSans.c_str();
  face.pixelSize = 15;
  ASSERT_TRUE(vq::FontOpenFace(&face));
  EXPECT_EQ(vq::FontGlyphIndex(face.face, 0, 'A'), FT_Get_Char_Index(face.face, 'A'));
  EXPECT_EQ(vq::FontGlyphIndex(face.face, 0, 0x80), FT_Get_Char_Index(face.face, 0x20AC));
  EXPECT_EQ(vq::FontGlyphIndex(face.face, 65001, 'A'), 0u);  // a code page the system table does not convert
  EXPECT_TRUE(vq::FontLoadGlyph(face.face, 65001, 'A'));      // loads .notdef like a missing character
  FT_Done_Face(face.face);
}

}  // namespace
}  // namespace fonttest
