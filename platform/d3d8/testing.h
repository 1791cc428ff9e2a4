// Test controls of the Direct3D 8 stand-in: read back frames, provoke lost devices and failures,
// replace the adapter's modes, and journal the calls. Only tests include this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3d8/d3d8.h"

namespace plat::d3d8test {

// A frame as 0xAARRGGBB words, row after row.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

// The live device (the most recently created one still alive), or null.
IDirect3DDevice8* CurrentDevice();

// The current device's back buffer (X formats read with alpha 0xFF); empty without a device.
Frame BackBuffer();
// The frame the last successful Present showed (16-bit formats quantised to their bits), and the
// number of successful presents since ResetAll.
Frame LastPresented();
int PresentCount();
bool WritePng(const Frame& frame, const std::string& path);

// The present parameters of the last successful CreateDevice or Reset.
D3DPRESENT_PARAMETERS LastPresentParameters();

// Device states: lost (every device until SetResettable), then not reset until a successful Reset.
void SetLost();
void SetResettable();

// The adapter: its desktop mode (GetAdapterDisplayMode fails when failDesktopMode is set) and the
// modes EnumAdapterModes lists. By default the desktop comes from SDL (640 x 480 X8R8G8B8 when there
// is none) and the list holds 640 x 480 and the desktop size in X8R8G8B8 and R5G6B5 at 60 Hz.
void SetDesktopMode(const D3DDISPLAYMODE& mode);
void FailDesktopMode(bool fail);
void SetModes(const std::vector<D3DDISPLAYMODE>& modes);

// Direct3DCreate8 returns null; GetAdapterIdentifier fails.
void FailCreate(bool fail);
void FailIdentifier(bool fail);
// CreateDevice fails for every behaviour flag in the mask (D3DCREATE_*_VERTEXPROCESSING).
void FailCreateDevice(DWORD behaviourMask);

// Calls that can be made to fail: the first `skip` calls after this succeed, then `count` calls fail
// (count < 0: all of them). Lost devices still answer locks and draws with success.
enum class Fault { kCreateVertexBuffer, kCreateIndexBuffer, kCreateTexture, kLockVertexBuffer, kLockIndexBuffer,
                   kLockTexture, kDraw };
void FailCalls(Fault fault, int skip, int count);

// Rows of the back buffer are rasterised by this many threads, in bands (1 by default).
void SetRasterThreads(int threads);
// Off: spans take the portable routines even where the machine has the vector ones (on by default).
void UseSimd(bool on);
// On: Present succeeds without reading the back buffer or showing it, for benchmarks of a frame's
// drawing alone (off by default).
void SkipPresents(bool skip);

// Objects alive now, wherever they came from (textures and buffers may outlive their device).
int LiveTextures();
int LiveBuffers();
int LiveDevices();

// The call journal, off by default. Each entry is one interface call with its arguments as numbers
// (pointers as their address, null as 0, floats by value) and its result.
struct Call {
  std::string method;          // "SetRenderState", "VertexBuffer::Lock", "Texture::LockRect", ...
  std::vector<uint64_t> args;  // in the call's order; out-parameters are left out
  HRESULT result = 0;
};
void EnableJournal(bool on);
const std::vector<Call>& Journal();
void ClearJournal();
// "SetRenderState(27, 1)": the method and its arguments in decimal.
std::string Describe(const Call& call);

// Back to the defaults: no faults, default adapter, journal off and empty, present count 0, one
// raster thread. Live objects stay.
void ResetAll();

}  // namespace plat::d3d8test
