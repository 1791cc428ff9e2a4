// A font file as the engine's font factory meets it, at the game's two sizes and character list: the
// build fails cleanly or gives an atlas within its limits whose glyphs lie inside it.
#include <cmath>
#include <string>

#include "device.h"
#include "scratch.h"

namespace {

void CheckFont(const vq::cFont* font, int pixelSize) {
  VQFUZZ_CHECK(font != nullptr);
  if (font->atlas) {
    const auto* atlas = static_cast<const vq::cImage*>(font->atlas);
    VQFUZZ_CHECK(atlas->width >= 64.0f && atlas->width <= 4096.0f);
    VQFUZZ_CHECK(atlas->height >= 64.0f && atlas->height <= 4096.0f);
    for (const vq::sGlyph& g : font->glyphs) {
      if (g.width == 0) continue;
      VQFUZZ_CHECK(g.uMin >= 0.0f && g.uMin <= g.uMax && g.uMax <= 1.0f);
      VQFUZZ_CHECK(g.vMin >= 0.0f && g.vMin <= g.vMax && g.vMax <= 1.0f);
      VQFUZZ_CHECK(std::fabs((g.uMax - g.uMin) * atlas->width - g.width) < 0.01f);
      VQFUZZ_CHECK(std::fabs((g.vMax - g.vMin) * atlas->height - g.height) < 0.01f);
    }
  }
  // What the score display measures and centres.
  VQFUZZ_CHECK(std::isfinite(font->GetTextWidth("SCORES: 1234567890")));
  VQFUZZ_CHECK(std::isfinite(font->GetAlignOffset(vq::ALIGN_CENTER, "GAME OVER")));
  if (font->atlas) {
    // The space is not in the list, so it takes half the pixel size.
    VQFUZZ_CHECK(font->glyphs[32].advance == (pixelSize >> 1));
  } else {
    // A failed build leaves an empty font that draws and advances nothing.
    for (const vq::sGlyph& g : font->glyphs) VQFUZZ_CHECK(g.width == 0 && g.advance == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vq::cDevice* device = vqfuzz::Device();
  const std::string path = vqfuzz::WriteInput("font.ttf", data, size);
  vq::u8 chars[58];
  for (int i = 0; i < 58; ++i) chars[i] = static_cast<vq::u8>(33 + i);  // '!' to 'Z'
  for (int pixelSize : {25, 15}) {
    vq::iFont* font = device->CreateTTFFromFile(path.c_str(), pixelSize, chars, 58);
    CheckFont(static_cast<const vq::cFont*>(font), pixelSize);
    font->Release();
  }
  return 0;
}
