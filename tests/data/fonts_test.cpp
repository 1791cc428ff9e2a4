// The two fonts: they load with FreeType, hold every character the game lists, and the game's widest
// line fits the 640-pixel screen when laid out as the engine does (truncated advances, kerning between
// listed characters, a space half the pixel size wide).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "data_files.h"

namespace {

struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  Face(const std::string& path, int pixels) {
    if (FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
      face = nullptr;
      return;
    }
    FT_Set_Pixel_Sizes(face, 0, pixels);
  }
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// The engine's advance of a listed character, or 0 when it does not load.
int Advance(FT_Face face, char c) {
  const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(c));
  if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) return 0;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return 0;
  return static_cast<int>(face->glyph->advance.x / 64);
}

bool Listed(char c) { return c >= 33 && c <= 90; }

int TextWidth(FT_Face face, int pixels, const std::string& text) {
  int width = 0;
  char prev = '\n';
  for (char c : text) {
    if (FT_HAS_KERNING(face) && Listed(prev) && Listed(c)) {
      FT_Vector delta;
      const FT_UInt l = FT_Get_Char_Index(face, static_cast<unsigned char>(prev));
      const FT_UInt r = FT_Get_Char_Index(face, static_cast<unsigned char>(c));
      if (l && r && FT_Get_Kerning(face, l, r, FT_KERNING_DEFAULT, &delta) == 0) width += delta.x / 64;
    }
    width += c == ' ' ? pixels >> 1 : (Listed(c) ? Advance(face, c) : 0);
    prev = c;
  }
  return width;
}

struct FontCase {
  const char* file;
  int pixels;
  const char* widest;  // the longest text the game draws with it
  int limit;
};

const FontCase kFonts[] = {
    {"gfx/font.ttf", 25, "DRUGS KILL YOU SOONER OR LATER. BEWARE.", 640},
    {"gfx/mini.ttf", 15, "SCULL BOMBER! +1000", 640},
};

TEST(Fonts, LoadWithEveryListedCharacterAndFitTheWidestLine) {
  for (const FontCase& f : kFonts) {
    SCOPED_TRACE(f.file);
    Face face(datatest::DataPath(f.file), f.pixels);
    ASSERT_NE(face.face, nullptr);
    for (int c = 33; c <= 90; ++c) {
      EXPECT_NE(FT_Get_Char_Index(face.face, c), 0u) << "character " << c;
      EXPECT_GT(Advance(face.face, static_cast<char>(c)), 0) << "character " << c;
    }
    const int width = TextWidth(face.face, f.pixels, f.widest);
    EXPECT_LE(width, f.limit);
    EXPECT_GT(width, f.limit / 4);  // a real measurement, not an empty face
  }
}

TEST(Fonts, LicenceLiesBesideThem) {
  std::ifstream licence(datatest::DataPath("gfx/DejaVu-LICENSE.txt"));
  ASSERT_TRUE(licence.good());
  const std::string text((std::istreambuf_iterator<char>(licence)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Bitstream"), std::string::npos);
}

}  // namespace
