// Shared declarations of the data-file generator: the picture and sound types, the file
// writers, and the makers of every image, sound effect, music layer and font that the game reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace md {

// A texel rectangle of an image: a sprite frame.
struct Rect {
  int x, y, w, h;
};

// An image with straight (not premultiplied) alpha, 8-bit RGBA, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Sampled sound at 44,100 Hz, interleaved channels, floats in [-1, 1].
struct Sound {
  int channels = 1;
  std::vector<float> samples;
};

// File writers; both throw std::runtime_error naming the file on failure.
void WritePng(const std::string& path, const Image& image);
void WriteOgg(const std::string& path, const Sound& sound, float quality, std::uint32_t serial);

// The ten images, named as the game registers them.
Image DrawLogo();    // gfx/logokmw.png        128 x 128
Image DrawGubb();    // gfx/gubb.png           128 x 64
Image DrawClouds();  // gfx/clouds.png         256 x 64
Image DrawLine();    // gfx/line.png            32 x 32
Image DrawLine2();   // gfx/line2.png           32 x 32
Image DrawFx();      // gfx/fx.png              64 x 32
Image DrawGrass();   // gfx/grass.png          128 x 16
Image DrawStone();   // gfx/stone.png           64 x 32
Image DrawSpire();   // gfx/logogame_bg.png    256 x 256
Image DrawTitle();   // gfx/logogame_name.png  512 x 128

// The fifteen sound effects, mono.
struct Effect {
  const char* name;
  Sound (*make)();
};
const std::vector<Effect>& Effects();

// The three music layers, stereo, of equal length; layer is 1, 2 or 3.
Sound RenderMusic(int layer);

// Copies the two fonts and their licence into the gfx folder; returns the paths written.
std::vector<std::string> InstallFonts(const std::string& gfxDir);

}  // namespace md
