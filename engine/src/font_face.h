// The font builder's FreeType side: the process-wide library, the record of one build and the steps
// that open a face, size the atlas, look up, load and blit glyphs. Only font.cpp and its tests use it.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "vq/vq.h"

namespace vq {

extern FT_Library g_ftLibrary;

// Atlas sides never grow beyond this: a face whose glyphs need more fails to build.
constexpr u16 kMaxAtlasSide = 4096;

// One build, filled in this order.
struct sFontFace {
  const char* path = nullptr;
  i32 pixelSize = 0;
  u32 codePage = 0;  // the system's ANSI code page
  const u8* chars = nullptr;
  u8 count = 0;
  FT_Face face = nullptr;
  u16 width = 0;  // atlas size chosen by the trial layout
  u16 height = 0;
};

// Opens face 0 of the file, sets the pixel size and runs the trial layout; on failure the face is
// closed again.
bool FontOpenFace(sFontFace* f);

// The trial layout: 64 x 64, then doubling the height first. False when the glyphs would need an atlas
// side above kMaxAtlasSide, or one glyph alone is larger than that.
bool FontComputeAtlasSize(sFontFace* f);

// The byte as one UTF-16 unit of the code page, then FreeType's index; a byte that does not convert
// looks up index 0.
u32 FontGlyphIndex(FT_Face face, u32 codePage, u8 c);

// Loads and renders the glyph; false when FreeType fails or the bitmap is in a pixel mode the atlas
// cannot take (only 8-bit grey and 1-bit mono are copied).
bool FontLoadGlyph(FT_Face face, u32 codePage, u8 c);

// Loads the glyph and gives the size of the bitmap rendering it would make (sizes beyond
// kMaxAtlasSide as kMaxAtlasSide + 1), without rendering an outline; false where FontLoadGlyph would
// be false for a glyph that size allows.
bool FontMeasureGlyph(FT_Face face, u32 codePage, u8 c, int* width, int* rows);

// Copies the rendered bitmap into the atlas at (x, y), white with the coverage as alpha, clipped to
// atlasWidth x atlasHeight.
void FontBlitGlyph(u32* pixels, u16 x, u16 y, u16 atlasWidth, u16 atlasHeight, FT_Face face);

// How much of a span of `size` starting at `pos` lies below `limit`.
inline int FontClipSpan(int pos, int size, int limit) {
  const int room = limit - pos;
  return room <= 0 ? 0 : (size < room ? size : room);
}

}  // namespace vq
