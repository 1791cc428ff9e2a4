// Readers the data-file tests share: the game's data folder, PNG and Ogg Vorbis decoding,
// and the spectrum the audio library reports (Hann-windowed 512-point FFT, a full-scale sine reads 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datatest {

// Path of a file of the generated data, e.g. "gfx/gubb.png".
std::string DataPath(const std::string& name);

struct Png {
  int width = 0, height = 0;
  bool hasAlpha = false;
  std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};
// Decodes a PNG; false (with width 0) when the file is missing or not a PNG.
bool ReadPng(const std::string& path, Png* out);

struct Audio {
  int channels = 0;
  long rate = 0;
  std::vector<float> samples;  // interleaved
  long Frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
  // Channels averaged.
  std::vector<float> Mono() const;
};
bool ReadOgg(const std::string& path, Audio* out);

// The 256 spectrum magnitudes of the 512 samples of a mono loop that end just before sample end
// (taken circularly), scaled so that a full-scale sine at a bin centre reads 1.0.
std::vector<float> Spectrum512(const std::vector<float>& loop, long end);

}  // namespace datatest
