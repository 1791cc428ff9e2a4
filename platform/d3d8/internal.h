// Inside the Direct3D 8 stand-in: the objects behind the interfaces, the adapter and fault controls
// the test surface sets, the journal, and the rasteriser's entry points. Nothing outside this folder
// includes it.
//
// Index of this file:
// [SECTION] Controls and journal (testing.cpp)
// [SECTION] Resources (resources.cpp)
// [SECTION] The render target and the rasteriser
// [SECTION] The device (device.cpp)
// [SECTION] Presenting (present.cpp)
#pragma once

#ifndef VQPLAT_BUILDING_D3D8
#error "d3d8/internal.h belongs to the d3d8 stand-in's own sources"
#endif

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "d3d8/bands.h"
#include "d3d8/d3d8.h"
#include "d3d8/testing.h"

namespace plat::d3d8impl {

// [SECTION] Controls and journal (testing.cpp)
bool ShouldFail(d3d8test::Fault fault);
bool CreateFails();
bool IdentifierFails();
bool CreateDeviceFails(DWORD behaviourFlag);
bool DesktopModeFails();
// The test surface's replacements for the adapter's desktop mode and mode list, if set.
D3DDISPLAYMODE DesktopModeOverride(bool* overridden);
bool ModesOverride(std::vector<D3DDISPLAYMODE>* modes);
int RasterThreads();
bool SimdAllowed();
bool PresentsSkipped();
void NotePresented(const d3d8test::Frame& frame);
void NotePresentParameters(const D3DPRESENT_PARAMETERS& params);

bool JournalOn();
void Record(const char* method, std::initializer_list<uint64_t> args, HRESULT result);
inline uint64_t Ptr(const void* p) { return (uint64_t)(uintptr_t)p; }

// Live object counters for the test surface, and the default-pool buffers that block a Reset.
extern std::atomic<int> gLiveTextures;
extern std::atomic<int> gLiveBuffers;
extern std::atomic<int> gLiveDevices;

// [SECTION] Resources (resources.cpp)
constexpr int kMaxTextureSize = 8192;
constexpr int kMaxLevels = 14;

struct Level {
  int width = 0;
  int height = 0;
  uint32_t* texels = nullptr;  // width * height words, rows exactly width apart
  uint64_t contents = 0;       // names what the texels hold: new whenever made, locked or unlocked
};

class Texture final : public IDirect3DTexture8 {
 public:
  // levels 0 = the full chain down to 1 x 1. Texels start zeroed.
  Texture(UINT width, UINT height, UINT levels);
  DWORD AddRef() override;
  DWORD Release() override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  int LevelCount() const { return levelCount_; }
  const Level& LevelAt(int i) const { return levels_[i]; }

 private:
  ~Texture();
  std::atomic<DWORD> refs_{1};
  int levelCount_ = 0;
  Level levels_[kMaxLevels];
  std::vector<uint32_t> memory_;
};

// A buffer's memory, and what draw calls still waiting to be rasterised read of it, so that a lock
// keeps those intact: a lock that would change bytes they read first has them drawn, or, when it
// discards the contents, gets fresh memory (holding the same bytes) while they keep the old.
class BufferMemory {
 public:
  const BYTE* Data() const { return memory_.data(); }
  UINT Length() const { return (UINT)memory_.size(); }
  // A waiting draw call reads bytes [from, to) of Data().
  void NoteRead(size_t from, size_t to);

 protected:
  explicit BufferMemory(UINT length) : memory_(length, 0) {}
  ~BufferMemory();
  // Before bytes [from, to) may be written.
  void BeforeWrite(size_t from, size_t to, bool discard);
  bool Read() const { return readFrom_ < readTo_ || !retired_.empty(); }
  std::vector<BYTE> memory_;

 private:
  friend void ForgetBufferReads();
  static constexpr size_t kMaxRetired = 4;
  size_t readFrom_ = 0, readTo_ = 0;
  std::vector<std::vector<BYTE>> retired_;  // memory replaced while waiting draws still read it
};

// Once no device has draw calls waiting: buffers forget what those read (device.cpp calls it).
void ForgetBufferReads();

// Vertex and index buffers are plain memory of the size asked for.
template <class Interface>
class Buffer final : public Interface, public BufferMemory {
 public:
  Buffer(UINT length, bool defaultPool);
  DWORD AddRef() override;
  DWORD Release() override;
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;

 private:
  ~Buffer();
  std::atomic<DWORD> refs_{1};
  bool defaultPool_;
};
using VertexBuffer = Buffer<IDirect3DVertexBuffer8>;
using IndexBuffer = Buffer<IDirect3DIndexBuffer8>;

// Default-pool buffers alive (a Reset fails while there are any).
int LiveDefaultPoolBuffers();

// [SECTION] The render target and the rasteriser
// geometry.cpp, raster.cpp, bands.cpp, sampler.cpp, fragment.cpp
struct Target {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

// Everything a draw reads of the device's state.
struct DrawState {
  const Texture* texture = nullptr;  // null: the texture argument is opaque white
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  DWORD addressU, addressV, magFilter, minFilter, mipFilter;
  bool blend;
  DWORD srcBlend, dstBlend, blendOp;
  DWORD cull;
  bool lastPixel;
  D3DMATRIX transform;  // world x view x projection
  D3DVIEWPORT8 viewport;
};

// A vertex in screen space: pixel centres on whole coordinates.
struct ScreenVertex {
  float x, y;
  uint32_t color;
  float u, v;
};

// One draw call waiting to be rasterised: its state, its primitives, where their vertices are read
// (FVF vertices in a buffer, taken one after the other or by 16-bit indices) and where they start in
// the frame's store of screen vertices (three a triangle, two a line, one a point).
struct Batch {
  DrawState state;
  D3DPRIMITIVETYPE type;
  size_t first;                       // in the screen vertex store
  size_t count;                       // primitives
  const BYTE* vertices;               // the first vertex, or the one index 0 names
  const uint16_t* indices = nullptr;  // null: not indexed
};

// Rasterises the batches in order into the target (raster.cpp): first the `vertexCount` vertices
// they name are transformed into `screen`, then the primitives are drawn, scissored to the target.
// With several raster threads, both are shared out (each thread draws every batch within its own
// bands of rows), so a frame's draw calls cost two hand-overs.
void DrawBatches(Target& target, const Batch* batches, size_t batchCount, size_t vertexCount, ScreenVertex* screen);

// Rasterises what every device has waiting (device.cpp): before a texture's texels change or the
// texture goes, since waiting draws still read it.
void FlushPendingDraws();

// The one vertex format, FVF 0x142: x, y, z, ARGB, u, v.
constexpr UINT kVertexStride = 24;

// Transforms `count` FVF 0x142 vertices (24 bytes: x, y, z, ARGB, u, v) to screen space: those
// one after the other from `vertexData`, or those the indices name (geometry.cpp).
void TransformVertices(const DrawState& state, const BYTE* vertexData, const uint16_t* indices, size_t count,
                       ScreenVertex* out);

// [SECTION] The device (device.cpp)
IDirect3DDevice8* CreateDeviceObject(IDirect3D8* owner, HWND window, const D3DPRESENT_PARAMETERS& params);

// [SECTION] Presenting (present.cpp)
struct Presenter;
Presenter* CreatePresenter();
void DestroyPresenter(Presenter* presenter);
// Shows the frame in the window (one to one windowed, letterboxed full screen); with no SDL window
// nothing is shown. Never waits for the refresh when headless.
void PresentFrame(Presenter* presenter, HWND window, bool fullScreen, const d3d8test::Frame& frame);

}  // namespace plat::d3d8impl
