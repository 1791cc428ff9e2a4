// Direct3DCreate8 and the IDirect3D8 object: the adapter identifier, the desktop mode (from SDL, or
// 640 x 480 when there is no display), the mode list and device creation.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "d3d8/internal.h"

namespace plat::d3d8impl {
namespace {

// Answers a program's questions about the display and hands it a device. Direct3DCreate8 makes a
// reference-counted Direct3D object when the SDK version matches; its methods serve one adapter,
// D3DADAPTER_DEFAULT, and refuse any other number or count no modes for it. Modes come from an
// override when one is set, else from SDL by way of SdlDesktop, which uses FormatOfSdl to pick the
// nearest Direct3D format. CreateDevice checks its arguments and leaves the rest to
// CreateDeviceObject.
D3DFORMAT FormatOfSdl(Uint32 format) {
  switch (format) {
    case SDL_PIXELFORMAT_RGB565:
      return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
      return D3DFMT_X1R5G5B5;
    default:
      return D3DFMT_X8R8G8B8;
  }
}

// The desktop as SDL reports it, when its video subsystem is up; a 640 x 480 32-bit desktop otherwise.
D3DDISPLAYMODE SdlDesktop() {
  D3DDISPLAYMODE mode{640, 480, 60, D3DFMT_X8R8G8B8};
  SDL_DisplayMode sdl;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &sdl) == 0 && sdl.w > 0 && sdl.h > 0) {
    mode.Width = (UINT)sdl.w;
    mode.Height = (UINT)sdl.h;
    // SDL reports a rate of 0 when it does not know it, so 60 is used then.
    mode.RefreshRate = sdl.refresh_rate > 0 ? (UINT)sdl.refresh_rate : 60;
    mode.Format = FormatOfSdl(sdl.format);
  }
  return mode;
}

D3DDISPLAYMODE CurrentDesktop() {
  bool overridden = false;
  D3DDISPLAYMODE mode = DesktopModeOverride(&overridden);
  return overridden ? mode : SdlDesktop();
}

// The game's 640 x 480 always, and the desktop's size, each in a 32- and a 16-bit format. The window
// is scaled to the display, so every mode fits.
std::vector<D3DDISPLAYMODE> CurrentModes() {
  std::vector<D3DDISPLAYMODE> modes;
  if (ModesOverride(&modes)) return modes;
  D3DDISPLAYMODE desktop = SdlDesktop();
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) modes.push_back({640, 480, 60, format});
  // On a 1920 x 1080 desktop the list has four entries, the 640 x 480 pair at indices 0 and 1. On
  // a 640 x 480 desktop a second pair would repeat the first, so two remain.
  if (desktop.Width != 640 || desktop.Height != 480)
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) modes.push_back({desktop.Width, desktop.Height, 60, format});
  return modes;
}

class Direct3D final : public IDirect3D8 {
 public:
  DWORD AddRef() override { return ++refs_; }

  DWORD Release() override {
    // The count is kept in a local because refs_ is gone once the object is deleted.
    DWORD left = --refs_;
    if (JournalOn()) Record("Direct3D::Release", {Ptr(this)}, (HRESULT)left);
    if (left == 0) delete this;
    return left;
  }

  UINT GetAdapterModeCount(UINT adapter) override {
    UINT count = adapter == D3DADAPTER_DEFAULT ? (UINT)CurrentModes().size() : 0;
    if (JournalOn()) Record("GetAdapterModeCount", {adapter}, (HRESULT)count);
    return count;
  }

  HRESULT EnumAdapterModes(UINT adapter, UINT index, D3DDISPLAYMODE* mode) override {
    // The list is built afresh on each call, so an index holds good only while the desktop and the
    // override stay as they were when the modes were counted.
    std::vector<D3DDISPLAYMODE> modes = CurrentModes();
    HRESULT hr = D3DERR_INVALIDCALL;
    if (adapter == D3DADAPTER_DEFAULT && mode && index < modes.size()) {
      *mode = modes[index];
      hr = D3D_OK;
    }
    if (JournalOn()) Record("EnumAdapterModes", {adapter, index}, hr);
    return hr;
  }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    HRESULT hr = D3DERR_INVALIDCALL;
    if (adapter == D3DADAPTER_DEFAULT && mode && !DesktopModeFails()) {
      *mode = CurrentDesktop();
      hr = D3D_OK;
    }
    if (JournalOn()) Record("GetAdapterDisplayMode", {adapter}, hr);
    return hr;
  }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* id) override {
    HRESULT hr = D3DERR_INVALIDCALL;
    if (adapter == D3DADAPTER_DEFAULT && id && !IdentifierFails()) {
      // Fields not set below, such as the vendor and device numbers, read as zero.
      std::memset(id, 0, sizeof *id);
      std::snprintf(id->Driver, sizeof id->Driver, "vqd3d8");
      std::snprintf(id->Description, sizeof id->Description, "vq software rasteriser");
      // The two halves hold four 16-bit numbers, high word first: 1, 0, 2, 0, or version 1.0.2.0.
      id->DriverVersion.HighPart = (LONG)((1u << 16) | 0u);
      id->DriverVersion.LowPart = (2u << 16) | 0u;
      hr = D3D_OK;
    }
    if (JournalOn()) Record("GetAdapterIdentifier", {adapter, flags}, hr);
    return hr;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags, D3DPRESENT_PARAMETERS* params,
                       IDirect3DDevice8** device) override {
    const DWORD processing =
        D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;
    DWORD kind = flags & processing;
    // Exactly one of the three bits may be set: 0x20 | 0x40 gives 0x60, which equals none of them
    // and is refused, as is 0.
    bool oneKind = kind == D3DCREATE_SOFTWARE_VERTEXPROCESSING || kind == D3DCREATE_HARDWARE_VERTEXPROCESSING ||
                   kind == D3DCREATE_MIXED_VERTEXPROCESSING;
    HRESULT hr = D3D_OK;
    // Cleared before the checks, so a caller whose request fails finds null rather than an old
    // pointer.
    if (device) *device = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL || !params || !device || !oneKind ||
        params->BackBufferWidth == 0 || params->BackBufferHeight == 0 ||
        params->BackBufferWidth > (UINT)kMaxTextureSize || params->BackBufferHeight > (UINT)kMaxTextureSize) {
      hr = D3DERR_INVALIDCALL;
    } else if (CreateDeviceFails(kind)) {
      hr = D3DERR_NOTAVAILABLE;
    } else {
      *device = CreateDeviceObject(this, window, *params);
    }
    if (JournalOn()) Record("CreateDevice", {adapter, type, Ptr(window), flags}, hr);
    return hr;
  }

 private:
  ~Direct3D() = default;
  // Starts at one, the reference that Direct3DCreate8 hands to its caller.
  std::atomic<DWORD> refs_{1};
};

}  // namespace
}  // namespace plat::d3d8impl

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  using namespace plat::d3d8impl;
  IDirect3D8* d3d = nullptr;
  if (sdkVersion == D3D_SDK_VERSION && !CreateFails()) d3d = new Direct3D();
  if (JournalOn()) Record("Direct3DCreate8", {sdkVersion}, d3d ? D3D_OK : E_FAIL);
  return d3d;
}
