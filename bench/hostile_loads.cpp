// Loads of hostile files that once stalled for seconds, each of which must now fail in well under
// 0.1 s: an Ogg setup header of 256 codebooks declaring millions of entries each (as a sample and as a
// stream), a 69-byte PNG claiming 8192 x 8192, and the trial layout of a face whose units per em are
// damaged, at the game's sizes and at 3000 pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bass/bass.h"
#include "bass/testing.h"
#include "d3d8/d3d8.h"
#include "d3dx8/d3dx8.h"
#include "font_face.h"
#include "font_library.h"

namespace {

const std::string kData = VQ_TESTS_DIR;

void OggCodebooks(benchmark::State& state) {
  plat::bass::UseDrivenClock(true);
  BASS_Init(0, 44100, 0, nullptr, nullptr);
  const std::string path = kData + "/bass/data/codebooks-256-huge.ogg";
  for (auto _ : state) {
    if (BASS_SampleLoad(FALSE, path.c_str(), 0, 0, 1, 0) || BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0))
      state.SkipWithError("the file loaded");
  }
  plat::bass::Reset();
}
BENCHMARK(OggCodebooks)->Unit(benchmark::kMillisecond);

void PngHeaderOnly(benchmark::State& state) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = pp.BackBufferHeight = 16;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.Windowed = TRUE;
  IDirect3DDevice8* device = nullptr;
  d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
  const std::string path = kData + "/d3dx8/data/png-8192-header-only.png";
  for (auto _ : state) {
    IDirect3DTexture8* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0, 0,
                                               D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0,
                                               nullptr, nullptr, &texture))) {
      texture->Release();
      state.SkipWithError("the file loaded");
    }
  }
  device->Release();
  d3d->Release();
}
BENCHMARK(PngHeaderOnly)->Unit(benchmark::kMillisecond);

// DejaVu Sans with units per em 20 instead of 2048, written once beside the benchmark.
std::string DamagedFont() {
  static const std::string path = [] {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto big = [&](size_t at, int n) {
      uint32_t v = 0;
      for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
      return v;
    };
    for (uint32_t i = 0; bytes.size() > 12 && i < big(4, 2); ++i)
      if (bytes.compare(12 + 16 * i, 4, "head") == 0) {
        const size_t head = big(12 + 16 * i + 8, 4);
        bytes[head + 18] = 0;
        bytes[head + 19] = 20;
      }
    const std::string out = (std::filesystem::temp_directory_path() / "vq-bench-damaged-scale.ttf").string();
    std::ofstream(out, std::ios::binary) << bytes;
    return out;
  }();
  return path;
}

void FontDamagedScale(benchmark::State& state) {
  const std::string path = DamagedFont();
  vq::u8 chars[58];
  for (int c = 33; c <= 90; ++c) chars[c - 33] = static_cast<vq::u8>(c);
  vq::InitFreeType();
  for (auto _ : state) {
    vq::sFontFace f;
    f.path = path.c_str();
    f.pixelSize = static_cast<int>(state.range(0));
    f.chars = chars;
    f.count = 58;
    if (vq::FontOpenFace(&f)) {
      FT_Done_Face(f.face);
      state.SkipWithError("the face built");
    }
  }
  vq::DoneFreeType();
}
BENCHMARK(FontDamagedScale)->Arg(15)->Arg(25)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
