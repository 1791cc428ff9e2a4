// PNG and Ogg Vorbis decoding and the 512-point spectrum for the data-file tests.
#include "data_files.h"

#include <kiss_fftr.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>

namespace datatest {

// Turns PNG and Ogg Vorbis files into plain pixel and sample arrays and measures 512 samples of a
// mono loop as a spectrum. Both readers reset their output first and report failure by returning
// false. Mono averages what ReadOgg stored interleaved, and its result is the kind of input
// Spectrum512 takes.
std::string DataPath(const std::string& name) { return std::string(VQ_GAME_DATA_DIR) + "/" + name; }

bool ReadPng(const std::string& path, Png* out) {
  *out = Png();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Read the source's alpha flag before the next line replaces the format with RGBA, which would
  // make it true for every file.
  out->hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgba = std::move(pixels);
  return true;
}

std::vector<float> Audio::Mono() const {
  std::vector<float> m(Frames());
  for (long i = 0; i < Frames(); ++i) {
    float s = 0;
    for (int c = 0; c < channels; ++c) s += samples[i * channels + c];
    m[i] = s / channels;
  }
  return m;
}

bool ReadOgg(const std::string& path, Audio* out) {
  *out = Audio();
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return false;
  const vorbis_info* info = ov_info(&vf, -1);
  out->channels = info->channels;
  out->rate = info->rate;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    // Negative means an error or a gap in the data; either fails the whole read, though samples
    // decoded so far stay in out.
    if (n < 0) {
      ov_clear(&vf);
      return false;
    }
    if (n == 0) break;
    for (long i = 0; i < n; ++i) {
      for (int c = 0; c < out->channels; ++c) out->samples.push_back(pcm[c][i]);
    }
  }
  ov_clear(&vf);
  return true;
}

std::vector<float> Spectrum512(const std::vector<float>& loop, long end) {
  constexpr int kN = 512;
  const long n = static_cast<long>(loop.size());
  std::vector<kiss_fft_scalar> in(kN);
  double windowSum = 0;
  for (int i = 0; i < kN; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / kN);
    windowSum += w;
    // The double modulo keeps the index in range for a negative start: with end 0, n 1000 and i 0,
    // -512 becomes 488. An empty loop would divide by zero.
    in[i] = static_cast<float>(w * loop[static_cast<size_t>(((end - kN + i) % n + n) % n)]);
  }
  std::vector<kiss_fft_cpx> spectrum(kN / 2 + 1);
  kiss_fftr_cfg cfg = kiss_fftr_alloc(kN, 0, nullptr, nullptr);
  kiss_fftr(cfg, in.data(), spectrum.data());
  kiss_fftr_free(cfg);
  std::vector<float> mag(kN / 2);
  for (int k = 0; k < kN / 2; ++k) {
    // The Hann weights sum to 256, so a full-scale sine at a bin centre has magnitude 128, and 2 /
    // 256 * 128 gives 1.
    mag[k] = static_cast<float>(2.0 / windowSum * std::hypot(spectrum[k].r, spectrum[k].i));
  }
  return mag;
}

}  // namespace datatest
