// Rasteriser benchmark: fixed 640 x 480 scenes drawn through the Direct3D stand-in's device (as the
// engine's batches would draw them), and the same scenes through SDL2's own software renderer
// (SDL_RenderGeometry) as the peer. Reports time per frame and megapixels per second.
//
// Index of this file:
// [SECTION] The stand-in's device
// [SECTION] SDL's software renderer
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "d3d8/d3d8.h"
#include "d3d8/testing.h"
#include "support/d3d_device.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Six four-byte fields with no padding, 24 bytes in all. StandIn::Frame copies the array raw with
// a literal 24 as the stride, so a change to the fields must change that number too.
struct Vertex {
  float x, y, z;
  DWORD color;
  float u, v;
};

// One draw call: a texture (or none), its addressing, and its quads.
struct Batch {
  // While negative, both renderers are handed a null texture.
  int texture = -1;  // index into Scene::textures
  DWORD address = D3DTADDRESS_MIRROR;
  std::vector<Vertex> vertices;
  std::vector<WORD> indices;
};

struct TextureSpec {
  int width, height;
};

struct Scene {
  std::vector<TextureSpec> textures;
  std::vector<Batch> batches;
  // Overdraw counts again for each layer, so this can exceed the screen's 307200 pixels. It is the
  // numerator of the Mpixel/s counter.
  double pixels = 0;  // covered per frame
};

// Shifts and odd multipliers are each reversible, so different inputs give different hashes, and
// the scenes come out the same on every run.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352d;
  x ^= x >> 15;
  x *= 0x846ca68b;
  return x ^ (x >> 16);
}

// Bit 30 is forced on, so alpha is at least 64. Where x + y divides by 5 the top bit is cleared,
// which holds alpha to 64..127 and draws fainter diagonals.
DWORD Texel(int t, int x, int y) {
  uint32_t h = Hash((uint32_t)(t * 7919 + x * 131 + y * 1031));
  return (h | 0x40000000u) & ((x + y) % 5 ? 0xFFFFFFFFu : 0x7FFFFFFFu);
}

// Appends a quad turned by angle radians about its own centre. The top corners take c0 and the
// bottom ones c1, which gives a vertical gradient when they differ.
void Quad(Batch& b, float x0, float y0, float x1, float y1, DWORD c0, DWORD c1, float u0, float v0, float u1, float v1,
          float angle = 0) {
  // Indices count from the batch's first vertex: the third quad starts at 8 and adds 8, 9, 10, 10,
  // 11, 8.
  WORD n = (WORD)b.vertices.size();
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, c = std::cos(angle), s = std::sin(angle);
  auto put = [&](float x, float y, DWORD color, float u, float v) {
    float dx = x - cx, dy = y - cy;
    b.vertices.push_back({cx + c * dx - s * dy, cy + s * dx + c * dy, 0, color, u, v});
  };
  put(x0, y0, c0, u0, v0);
  put(x1, y0, c0, u1, v0);
  put(x1, y1, c1, u1, v1);
  put(x0, y1, c1, u0, v1);
  for (WORD k : {0, 1, 2, 2, 3, 0}) b.indices.push_back((WORD)(n + k));
}

// The part of a rectangle inside the screen, 0 when it lies wholly outside. The third cloud spans
// x 480 to 670, so it counts 160 x 95 = 15200 pixels.
double Area(float x0, float y0, float x1, float y1) {
  double w = std::min<double>(x1, kWidth) - std::max<double>(x0, 0), h = std::min<double>(y1, kHeight) - std::max<double>(y0, 0);
  return w > 0 && h > 0 ? w * h : 0;
}

// Positions, cells and sizes follow from the seed and the loop index. The scene's textures must be
// listed before the call, because their sizes turn texels into 0..1 coordinates.
void Sprites(Scene& scene, int texture, int count, uint32_t seed, bool glyphs) {
  Batch b;
  b.texture = texture;
  b.address = D3DTADDRESS_MIRROR;
  for (int i = 0; i < count; ++i) {
    uint32_t h = Hash(seed + i);
    float x = (float)(h % 620), y = (float)((h >> 10) % 460);
    float w = glyphs ? 9.0f : 22.0f, hgt = glyphs ? 14.0f : 22.0f;
    // Glyphs stay upright at their own size. Among sprites, number 5 meets both conditions: it is
    // 33 pixels wide and turned by 0.3 * 5 = 1.5 radians.
    float scale = (!glyphs && i % 4 == 1) ? 1.5f : 1.0f, angle = (!glyphs && i % 3 == 2) ? 0.3f * (float)(i % 7) : 0.0f;
    // Picks one of five columns and two rows of cells. The furthest sprite cell ends at texel
    // (110, 44), inside the 128 x 64 sheet.
    float tx = (float)(h % 5) * (glyphs ? 9.0f : 22.0f), ty = (float)((h >> 3) % 2) * (glyphs ? 14.0f : 22.0f);
    const TextureSpec& t = scene.textures[texture];
    Quad(b, x, y, x + w * scale, y + hgt * scale, 0xC0FFFFFFu | (h & 0x3F3F3F), 0xC0FFFFFFu | (h & 0x3F3F3F),
         tx / t.width, ty / t.height, (tx + w) / t.width, (ty + hgt) / t.height, angle);
    // Turning leaves the area unchanged, and parts past the screen's edge are not taken off. An
    // enlarged sprite adds 22 * 22 * 2.25 = 1089.
    scene.pixels += w * hgt * scale * scale;
  }
  scene.batches.push_back(b);
}

// A typical play frame: sky, bands, clouds, stones, grass, sprites and a score line.
Scene PlayScene() {
  // Batches are drawn in the order they are pushed, so the scene is built from back to front.
  Scene scene;
  scene.textures = {{128, 64}, {64, 64}, {128, 16}, {128, 64}, {128, 128}};  // clouds, stone, grass, sprites, font
  Batch sky;
  Quad(sky, 0, 0, 640, 480, 0xFF1030A0u, 0xFFA0C0F0u, 0, 0, 1, 1);
  for (int i = 0; i < 20; ++i)
    Quad(sky, 0, (float)(i * 24 + 4), 640, (float)(i * 24 + 16), 0x30FFFFFFu, 0x10FFFFFFu, 0, 0, 1, 1);
  scene.pixels += 640.0 * 480 + 20 * 640.0 * 12;
  scene.batches.push_back(sky);
  Batch clouds;
  clouds.texture = 0;
  for (int i = 0; i < 3; ++i) {
    float x = 60.0f + 210 * i, y = 40.0f + 30 * i;
    Quad(clouds, x, y, x + 190, y + 95, 0xE0FFFFFFu, 0xE0FFFFFFu, 0, 0, 1, 1);
    scene.pixels += Area(x, y, x + 190, y + 95);
  }
  scene.batches.push_back(clouds);
  Batch stones;
  stones.texture = 1;
  for (int i = 0; i < 4; ++i) {
    float x = 80.0f + 140 * i, y = 330.0f;
    Quad(stones, x, y, x + 56, y + 56, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 1, 1, 0.4f * (float)i);
    scene.pixels += 56 * 56;
  }
  scene.batches.push_back(stones);
  Batch grass;
  grass.texture = 2;
  // Five repeats of the 128-texel width cover 640 pixels, and 11 of 16 rows cover 11 pixels, so
  // texels map one to one.
  Quad(grass, 0, 389, 640, 400, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 5, 11.0f / 16);
  scene.pixels += 640 * 11;
  scene.batches.push_back(grass);
  Sprites(scene, 3, 200, 1, false);
  Sprites(scene, 4, 60, 2, true);
  return scene;
}

// A busy frame: five full-screen textured layers, 300 sprites and 200 glyphs.
Scene BusyScene() {
  Scene scene;
  scene.textures = {{256, 256}, {256, 256}, {256, 256}, {256, 256}, {256, 256}, {128, 64}, {128, 128}};
  for (int layer = 0; layer < 5; ++layer) {
    Batch b;
    b.texture = layer;
    float offset = 0.13f * (float)layer;
    // Two repeats of 256 texels over 640 pixels, and one and a half over 480, both give 1.25
    // pixels per texel. The offset shifts each layer's pattern.
    Quad(b, 0, 0, 640, 480, 0xA0FFFFFFu, 0xA0FFFFFFu, offset, offset, offset + 2.0f, offset + 1.5f);
    scene.pixels += 640.0 * 480;
    scene.batches.push_back(b);
  }
  Sprites(scene, 5, 300, 3, false);
  Sprites(scene, 6, 200, 4, true);
  return scene;
}

// [SECTION] The stand-in's device

// The tests' engine-like device, drawing the scene's batches as the engine's render queue would.
class StandIn {
 public:
  // Keeps a reference to the scene, which must outlive this object. A device that cannot be
  // created aborts the whole benchmark.
  explicit StandIn(const Scene& scene) : scene_(scene) {
    if (!dev_.Create(kWidth, kHeight)) {
      std::fprintf(stderr, "bench_raster: %s failed\n", dev_.error.c_str());
      std::abort();
    }
    // Borrowed from dev_, so the destructor does not release these three separately.
    device_ = dev_.device;
    vb_ = dev_.vb;
    ib_ = dev_.ib;
    for (size_t t = 0; t < scene.textures.size(); ++t)
      textures_.push_back(dev_.MakeTexture(scene.textures[t].width, scene.textures[t].height,
                                           [t](int x, int y) { return Texel((int)t, x, y); }));
  }

  ~StandIn() {
    // A Direct3D device holds a reference to the texture bound to it, so unbinding comes before
    // the textures are released.
    device_->SetTexture(0, nullptr);
    for (auto* t : textures_) t->Release();
    dev_.Release();
    dev_.d3d->Release();
  }

  // Packs all batches one after another into the shared buffers, one draw call each, so a whole
  // frame must fit in them.
  void Frame() {
    device_->BeginScene();
    UINT vertexBase = 0, indexBase = 0;
    for (const Batch& b : scene_.batches) {
      BYTE* v = nullptr;
      BYTE* i = nullptr;
      // The first batch discards last frame's contents. Later ones promise not to touch ranges
      // already written, which holds because both bases only grow within a frame.
      DWORD flags = vertexBase ? D3DLOCK_NOOVERWRITE : D3DLOCK_DISCARD;
      vb_->Lock(vertexBase * 24, (UINT)b.vertices.size() * 24, &v, flags);
      std::memcpy(v, b.vertices.data(), b.vertices.size() * 24);
      vb_->Unlock();
      ib_->Lock(indexBase * 2, (UINT)b.indices.size() * 2, &i, flags);
      WORD* out = reinterpret_cast<WORD*>(i);
      // Direct3D 8's draw call takes no base vertex, so indices are rebased here. The play scene's
      // sky has 21 quads, so the clouds' index 0 becomes 84. A frame must stay within 65536
      // vertices to fit a WORD.
      for (size_t k = 0; k < b.indices.size(); ++k) out[k] = (WORD)(b.indices[k] + vertexBase);
      ib_->Unlock();
      device_->SetTexture(0, b.texture >= 0 ? textures_[b.texture] : nullptr);
      device_->SetTextureStageState(0, D3DTSS_ADDRESSU, b.address);
      device_->SetTextureStageState(0, D3DTSS_ADDRESSV, b.address);
      device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, vertexBase, (UINT)b.vertices.size(), indexBase,
                                    (UINT)b.indices.size() / 3);
      vertexBase += (UINT)b.vertices.size();
      indexBase += (UINT)b.indices.size();
    }
    device_->EndScene();
  }

 private:
  const Scene& scene_;
  vqtest::D3DTestDevice dev_;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DVertexBuffer8* vb_ = nullptr;
  IDirect3DIndexBuffer8* ib_ = nullptr;
  std::vector<IDirect3DTexture8*> textures_;
};

void RunStandIn(benchmark::State& state, const Scene& scene, int threads) {
  plat::d3d8test::ResetAll();
  plat::d3d8test::SetRasterThreads(threads);
  {
    // The inner block destroys the device and its textures before the second ResetAll.
    StandIn standIn(scene);
    for (auto _ : state) {
      standIn.Frame();
      benchmark::ClobberMemory();
    }
  }
  plat::d3d8test::ResetAll();
  // kIsRate divides by the measured time: wall time for benchmarks registered with UseRealTime,
  // otherwise processor time.
  state.counters["Mpixel/s"] = benchmark::Counter(scene.pixels * 1e-6 * (double)state.iterations(), benchmark::Counter::kIsRate);
}

// [SECTION] SDL's software renderer

void RunSdl(benchmark::State& state, const Scene& scene) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  std::vector<SDL_Texture*> textures;
  for (size_t t = 0; t < scene.textures.size(); ++t) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, scene.textures[t].width, scene.textures[t].height, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = Texel((int)t, x, y);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, s);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    textures.push_back(tex);
    SDL_FreeSurface(s);
  }
  // Vertices are converted once, outside the timed loop. Packed ARGB is split into SDL's r, g, b,
  // a order: 0xFF1030A0 becomes 16, 48, 160, 255.
  std::vector<std::vector<SDL_Vertex>> batches;
  for (const Batch& b : scene.batches) {
    std::vector<SDL_Vertex> vs;
    for (const Vertex& v : b.vertices)
      vs.push_back({{v.x, v.y},
                    {(Uint8)(v.color >> 16), (Uint8)(v.color >> 8), (Uint8)v.color, (Uint8)(v.color >> 24)},
                    {v.u, v.v}});
    batches.push_back(vs);
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    for (size_t k = 0; k < scene.batches.size(); ++k) {
      const Batch& b = scene.batches[k];
      // Widened to int inside the timed loop, so this copy is part of the measured frame. No
      // rebasing is needed, since each call gets its own batch's vertex array.
      std::vector<int> indices(b.indices.begin(), b.indices.end());
      SDL_RenderGeometry(renderer, b.texture >= 0 ? textures[b.texture] : nullptr, batches[k].data(),
                         (int)batches[k].size(), indices.data(), (int)indices.size());
    }
    // SDL may queue geometry; flushing makes the drawing happen within the iteration being timed.
    SDL_RenderFlush(renderer);
    benchmark::ClobberMemory();
  }
  // Textures go before the renderer that owns them, and the target surface last because the
  // renderer draws into it.
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  state.counters["Mpixel/s"] = benchmark::Counter(scene.pixels * 1e-6 * (double)state.iterations(), benchmark::Counter::kIsRate);
}

// Built on the first call and kept until exit, so references to it stay valid and later runs reuse
// the same scene.
const Scene& Play() {
  static const Scene scene = PlayScene();
  return scene;
}

const Scene& Busy() {
  static const Scene scene = BusyScene();
  return scene;
}

void play_frame(benchmark::State& state) { RunStandIn(state, Play(), 1); }
void busy_frame(benchmark::State& state) { RunStandIn(state, Busy(), 1); }
// Eight bands' worth of threads reach the goal; more only add contention on a shared machine.
void busy_frame_threads(benchmark::State& state) {
  // hardware_concurrency may return 0 when the count is unknown, which becomes 1 here; 16 becomes
  // 8.
  RunStandIn(state, Busy(), (int)std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
}
void sdl_play_frame(benchmark::State& state) { RunSdl(state, Play()); }
void sdl_busy_frame(benchmark::State& state) { RunSdl(state, Busy()); }

}  // namespace

BENCHMARK(play_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(busy_frame)->Unit(benchmark::kMillisecond);
// Wall time is used because processor time would by default cover only the main thread and miss
// the raster threads' work.
BENCHMARK(busy_frame_threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sdl_play_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(sdl_busy_frame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
