// TrueType fonts: the FreeType library, the build of a font's glyph atlas and glyph table (trial
// layout, placement, blit, kerning), text measuring and one-line drawing, and the device's font
// factory.
#include <cstring>

#include "device.h"
#include "font_face.h"
#include "font_library.h"
#include "log.h"
#include "win32/kernel.h"

namespace vq {

FT_Library g_ftLibrary = nullptr;

namespace {

// Used when the caller passes no character list (no terminating zero belongs to it).
const u8 kDefaultChars[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                            'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'k', 'l'};

const u8 kNewline = 10;

// The glyph table keeps sizes and offsets in small fields: a hostile font's larger values are held at
// the field's limit, not wrapped around.
template <class T>
T Held(long v, long lo, long hi) {
  return static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
}

}  // namespace

bool InitFreeType() {
  if (FT_Init_FreeType(&g_ftLibrary) != 0) {
    LogError("Can't init Freetype2 Library.");
    return false;
  }
  return true;
}

void DoneFreeType() {
  FT_Done_FreeType(g_ftLibrary);
  g_ftLibrary = nullptr;
}

u32 FontGlyphIndex(FT_Face face, u32 codePage, u8 c) {
  const char byte = static_cast<char>(c);
  WCHAR unit = 0;
  // A byte the code page does not convert takes index 0, like a character the font lacks.
  if (MultiByteToWideChar(codePage, MB_PRECOMPOSED, &byte, 1, &unit, 1) != 1) return 0;
  return FT_Get_Char_Index(face, static_cast<FT_ULong>(unit));
}

bool FontLoadGlyph(FT_Face face, u32 codePage, u8 c) {
  if (FT_Load_Glyph(face, FontGlyphIndex(face, codePage, c), FT_LOAD_DEFAULT) != 0) return false;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  // An embedded bitmap strike stays in its own pixel mode; only grey and mono can be copied.
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  if (bitmap.width == 0 || bitmap.rows == 0) return true;
  return bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
}

void FontBlitGlyph(u32* pixels, u16 x, u16 y, u16 atlasWidth, u16 atlasHeight, FT_Face face) {
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  const int columns = FontClipSpan(x, static_cast<int>(bitmap.width), atlasWidth);
  const int rows = FontClipSpan(y, static_cast<int>(bitmap.rows), atlasHeight);
  if (columns == 0 || rows == 0) return;
  // Row r from the top starts r pitches after the top row, which a negative pitch puts last in memory.
  const long pitch = bitmap.pitch;
  const unsigned char* top = pitch >= 0 ? bitmap.buffer : bitmap.buffer - (static_cast<long>(bitmap.rows) - 1) * pitch;
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  for (int row = 0; row < rows; ++row) {
    const unsigned char* src = top + row * pitch;
    u32* dst = pixels + static_cast<size_t>(y + row) * atlasWidth + x;
    for (int column = 0; column < columns; ++column) {
      const u32 coverage = mono ? ((src[column >> 3] >> (7 - (column & 7))) & 1u) * 255u : src[column];
      dst[column] = coverage << 24 | 0x00FFFFFFu;
    }
  }
}

bool FontMeasureGlyph(FT_Face face, u32 codePage, u8 c, int* width, int* rows) {
  if (FT_Load_Glyph(face, FontGlyphIndex(face, codePage, c), FT_LOAD_DEFAULT) != 0) return false;
  // Loading an outline presets its bitmap to the size rendering gives; other formats are rendered.
  const FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  const unsigned pastCap = kMaxAtlasSide + 1u;
  *width = static_cast<int>(bitmap.width < pastCap ? bitmap.width : pastCap);
  *rows = static_cast<int>(bitmap.rows < pastCap ? bitmap.rows : pastCap);
  if (bitmap.width == 0 || bitmap.rows == 0) return true;
  return bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
}

bool FontComputeAtlasSize(sFontFace* f) {
  // No atlas within the cap can hold a row of this size (FreeType takes a negative size as its
  // largest): fail before rendering anything that large.
  if (f->count > 0 && (f->pixelSize < 0 || f->pixelSize >= kMaxAtlasSide)) return false;
  // Every glyph is measured once, and the restarts lay out the same sizes again. A glyph that no
  // atlas within the cap can hold fails the font at once.
  struct Size {
    bool placed;
    int w, h;
  } sizes[255];
  for (int i = 0; i < f->count; ++i) {
    Size& s = sizes[i];
    s.placed = FontMeasureGlyph(f->face, f->codePage, f->chars[i], &s.w, &s.h);
    if (s.placed && (s.w > kMaxAtlasSide || s.h > kMaxAtlasSide)) return false;
  }
  int w = 64;
  int h = 64;
  bool flag = false;
  int rowH = 0;  // kept across restarts
  for (;;) {
    int x = 0;
    int y = 0;
    bool restart = false;
    for (int i = 0; i < f->count && !restart; ++i) {
      if (!sizes[i].placed) continue;
      const int gw = sizes[i].w;
      const int gh = sizes[i].h;
      if (rowH == 0) rowH = gh;
      if (x + gw > w) {
        y = y + rowH + 1;
        x = 0;
        rowH = gh;
      } else if (gh > rowH) {
        rowH = gh;
      }
      if (x + gw > w) {  // wider than the atlas: a row of its own
        y = y + rowH + 1;
        x = 0;
        rowH = 0;
      }
      x = x + gw + 1;
      if (y + f->pixelSize >= h) {
        int& side = flag ? w : h;
        if (side * 2 > kMaxAtlasSide) return false;
        side *= 2;
        flag = !flag;
        restart = true;
      }
    }
    if (!restart) break;
  }
  f->width = static_cast<u16>(w);
  f->height = static_cast<u16>(h);
  return true;
}

bool FontOpenFace(sFontFace* f) {
  if (FT_New_Face(g_ftLibrary, f->path, 0, &f->face) != 0) {
    f->face = nullptr;
    return false;
  }
  if (FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(f->pixelSize)) != 0 || !FontComputeAtlasSize(f)) {
    FT_Done_Face(f->face);
    f->face = nullptr;
    return false;
  }
  return true;
}

cFont::cFont() { std::memset(glyphs, 0, sizeof(glyphs)); }

cFont::~cFont() {
  if (atlas) atlas->Release();
}

void cFont::Release() { delete this; }

bool cFont::CreateFromTTF(iDevice* device, const char* path, int pixelSize, const u8* chars, u8 count) {
  if (path && pixelSize != 0) {
    sFontFace f;
    f.path = path;
    f.pixelSize = pixelSize;
    f.codePage = CP_ACP;
    f.chars = chars ? chars : kDefaultChars;
    f.count = chars ? count : static_cast<u8>(sizeof(kDefaultChars));
    if (!FontOpenFace(&f)) return false;
    FT_Face face = f.face;
    const bool kerning = FT_HAS_KERNING(face);
    std::memset(glyphs, 0, sizeof(glyphs));
    const int W = f.width;
    const int H = f.height;
    const float invW = 1.0f / static_cast<float>(W);
    const float invH = 1.0f / static_cast<float>(H);
    atlas = device->CreateImage(W, H);
    if (!atlas) {
      LogError("Cannot create font image.");
      FT_Done_Face(face);
      return false;
    }
    if (u32* pixels = atlas->Lock()) {
      int x = 0;
      int y = 0;
      int rowH = 0;
      for (int i = 0; i < f.count; ++i) {
        const u8 c = f.chars[i];
        if (y + pixelSize >= H) break;
        if (!FontLoadGlyph(face, CP_ACP, c)) continue;
        const FT_GlyphSlot slot = face->glyph;
        const int w = static_cast<int>(slot->bitmap.width);
        const int h = static_cast<int>(slot->bitmap.rows);
        if (rowH == 0) rowH = h;
        if (x + w > W) {
          y = y + rowH + 1;
          x = 0;
          rowH = h;
        } else if (h > rowH) {
          rowH = h;
        }
        FontBlitGlyph(pixels, static_cast<u16>(x), static_cast<u16>(y), static_cast<u16>(W), static_cast<u16>(H), face);
        // A glyph reaching past the atlas, or larger than the table's 255, keeps only the part the
        // quad can show, so it draws cut, not mirrored or squeezed.
        const int cw = FontClipSpan(x, w < 255 ? w : 255, W);
        const int ch = FontClipSpan(y, h < 255 ? h : 255, H);
        sGlyph& g = glyphs[c];
        g.uMin = static_cast<float>(x) * invW;
        g.vMin = static_cast<float>(y) * invH;
        g.uMax = static_cast<float>(x + cw) * invW;
        g.vMax = static_cast<float>(y + ch) * invH;
        g.width = static_cast<u8>(cw);
        g.height = static_cast<u8>(ch);
        g.left = Held<i16>(slot->bitmap_left, -32768, 32767);
        g.top = Held<i16>(-static_cast<long>(slot->bitmap_top), -32768, 32767);
        g.advance = Held<u8>(slot->advance.x / 64, 0, 255);
        x = x + w + 1;
        if (kerning) {
          const FT_UInt left = FontGlyphIndex(face, CP_ACP, c);
          for (int j = 0; j < f.count; ++j) {
            const u8 d = f.chars[j];
            const FT_UInt right = FontGlyphIndex(face, CP_ACP, d);
            if (left == 0 || right == 0) continue;
            FT_Vector delta = {0, 0};
            FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta);
            g.kerning[d] = Held<i8>(delta.x / 64, -128, 127);
          }
        }
      }
      atlas->Unlock();
    }
    FT_Done_Face(face);
  }
  if (glyphs[' '].advance == 0) glyphs[' '].advance = static_cast<u8>(pixelSize >> 1);
  return true;
}

float cFont::GetTextWidth(const char* text) const {
  float width = 0.0f;
  u8 prev = kNewline;
  for (const char* p = text; *p && static_cast<u8>(*p) != kNewline; ++p) {
    const u8 c = static_cast<u8>(*p);
    width = width + static_cast<float>(glyphs[prev].kerning[c]);
    width = width + static_cast<float>(glyphs[c].advance);
    prev = c;
  }
  return width;
}

float cFont::GetAlignOffset(eAlign align, const char* text) const {
  switch (align) {
    case ALIGN_CENTER:
      return static_cast<float>(-static_cast<i16>(static_cast<i32>(GetTextWidth(text) * 0.5f)));
    case ALIGN_RIGHT:
      return -GetTextWidth(text);
    default:
      return 0.0f;
  }
}

float cFont::GetVAlignOffset(eAlign align, float height) const {
  switch (align) {
    case ALIGN_CENTER:
      return static_cast<float>(static_cast<i16>(static_cast<i32>(height * 0.5f)));
    case ALIGN_RIGHT:
      return height;
    default:
      return 0.0f;
  }
}

void cFont::DrawChar(cLayer* layer, u8 c, const vec2& pos, sColor colour) const {
  const sGlyph& g = glyphs[c];
  if (g.width == 0) return;
  // The whole quad fits the staging arrays or nothing is written.
  if (!layer->HasRoom(4, 6)) return;
  cOp* op = layer->currentOp;
  const float x0 = pos.x + static_cast<float>(g.left);
  const float y0 = pos.y + static_cast<float>(g.top);
  const float x1 = x0 + static_cast<float>(g.width);
  const float y1 = y0 + static_cast<float>(g.height);
  layer->AddVertex(vec2(x0, y0), vec2(g.uMin, g.vMin), colour);
  layer->AddVertex(vec2(x1, y0), vec2(g.uMax, g.vMin), colour);
  layer->AddVertex(vec2(x1, y1), vec2(g.uMax, g.vMax), colour);
  layer->AddVertex(vec2(x0, y1), vec2(g.uMin, g.vMax), colour);
  const u16 n = layer->opVertexCount;
  u16* index = op->indexEnd;
  index[0] = n;
  index[1] = static_cast<u16>(n + 1);
  index[2] = static_cast<u16>(n + 2);
  index[3] = static_cast<u16>(n + 2);
  index[4] = static_cast<u16>(n + 3);
  index[5] = n;
  op->indexEnd = index + 6;
  layer->opVertexCount = static_cast<u16>(n + 4);
}

void cFont::DrawText(cLayer* layer, const char* text, const vec2& pos, sColor colour, eAlign align) const {
  vec2 pen(pos.x + GetAlignOffset(align, text), pos.y);
  u8 prev = kNewline;
  for (const char* p = text; *p && static_cast<u8>(*p) != kNewline; ++p) {
    const u8 c = static_cast<u8>(*p);
    pen.x = pen.x + static_cast<float>(glyphs[prev].kerning[c]);
    DrawChar(layer, c, pen, colour);
    pen.x = pen.x + static_cast<float>(glyphs[c].advance);
    prev = c;
  }
}

iFont* cDevice::CreateTTFFromFile(const char* path, int pixelSize, const u8* chars, u8 count) {
  cFont* font = new cFont;
  if (!font->CreateFromTTF(this, path, pixelSize, chars, count)) LogError("'CreateTTFFromFile' failed.");
  return font;
}

}  // namespace vq
