// Counts the glyphs FreeType renders for the font builder: the test program's own FT_Render_Glyph
// takes the calls and passes them on to the library's.
#include <dlfcn.h>

#include <ft2build.h>
#include FT_FREETYPE_H

int g_glyphRenders = 0;

FT_Error FT_Render_Glyph(FT_GlyphSlot slot, FT_Render_Mode mode) {
  using Render = FT_Error (*)(FT_GlyphSlot, FT_Render_Mode);
  static const Render library = reinterpret_cast<Render>(dlsym(RTLD_NEXT, "FT_Render_Glyph"));
  ++g_glyphRenders;
  return library(slot, mode);
}
