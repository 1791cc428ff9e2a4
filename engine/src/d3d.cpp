// The Direct3D device: loading the library, describing the adapter, choosing the back-buffer
// formats, creating the device, the fixed render states and the 2D projection, the scene calls and
// surviving a lost device by resetting it.
#include "d3d.h"

#include <cstdio>

#include "device.h"
#include "log.h"
#include "win32/win32.h"

namespace vq {

namespace {

// Brings up Direct3D 8 for 2D drawing and keeps it alive when the device is lost. InitD3D prepares
// one set of present parameters for windowed and one for full-screen mode, points activePresent at
// the one in use and creates the device from it. A frame runs from BeginScene to EndScene, and
// BeginScene is also where a lost device is noticed and reset. Creation and reset both end in
// RestoreResources, which rebuilds the buffers and then the fixed states. The format rank links
// the choice of mode, the bit depth and the name table.
const char* const kFormatNames[] = {"UNKNOWN", "R5G6B5", "X1R5G5B5", "A1R5G5B5", "X8R8G8B8", "A8R8G8B8"};

bool ReadDesktopMode(IDirect3D8* d3d, D3DDISPLAYMODE* mode) {
  // An unknown format counts as a failure too, since a windowed back buffer is created in the
  // desktop's format.
  if (FAILED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, mode)) || mode->Format == D3DFMT_UNKNOWN) {
    LogError("Can't determine desktop video mode.");
    return false;
  }
  return true;
}

}  // namespace

void MatrixOrtho2D(D3DMATRIX* out, float width, float height) {
  // Callers may pass an uninitialised matrix, as SetProjection does, so every element is cleared
  // first.
  for (auto& row : out->m) {
    for (float& element : row) element = 0.0f;
  }
  out->m[0][0] = 2.0f / width;
  out->m[1][1] = -2.0f / height;
  out->m[2][2] = 1.0f;
  // Row vectors are used, so the offset sits in the last row. With width 800, x = 0.5 gives 1/800
  // - 801/800 = -1 and x = 800.5 gives 1601/800 - 801/800 = 1. The scale of y is negative, so y
  // grows downwards.
  out->m[3][0] = -(width + 1.0f) / width;
  out->m[3][1] = (height + 1.0f) / height;
  out->m[3][3] = 1.0f;
}

// Higher is better. Ranks 1 to 3 are the 16-bit formats and 4 and 5 the 32-bit ones; the tests
// against 3 and 4 elsewhere depend on that split.
int FormatRank(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R5G6B5:
      return 1;
    case D3DFMT_X1R5G5B5:
      return 2;
    case D3DFMT_A1R5G5B5:
      return 3;
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_A8R8G8B8:
      return 5;
    default:
      return 0;
  }
}

// The rank is the index into kFormatNames, so the table and the switch must keep the same order
// and length.
const char* FormatName(D3DFORMAT format) { return kFormatNames[FormatRank(format)]; }

// A failure returns at once and leaves what was already created; ShutdownD3D checks each pointer
// and can release such a partial set-up.
bool cDevice::InitD3D() {
  d3d8Module = LoadLibraryA("d3d8.dll");
  if (!d3d8Module) {
    LogError("Could not load D3D8.DLL");
    return false;
  }
  const auto create =
      reinterpret_cast<LPDIRECT3DCREATE8>(reinterpret_cast<void (*)()>(GetProcAddress(d3d8Module, "Direct3DCreate8")));
  if (!create) {
    LogError("Could not get proc adress of Direct3DCreate8.");
    return false;
  }
  d3d = create(D3D_SDK_VERSION);
  if (!d3d) {
    LogError("Error initializing D3D.");
    return false;
  }

  D3DADAPTER_IDENTIFIER8 identifier = {};
  // For the log only, so a failure here is ignored. The flag skips the driver certification
  // lookup, which can be slow.
  if (SUCCEEDED(d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &identifier))) {
    const u32 high = static_cast<u32>(identifier.DriverVersion.HighPart);
    const u32 low = identifier.DriverVersion.LowPart;
    // Each half packs two 16-bit numbers: a high part of 0x0006000E prints as 6.14.
    LogPrintf("\tVendor: %s\n\tDriver: %s\n\tVersion: %d.%d.%d.%d\n\n", identifier.Description, identifier.Driver,
              static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF), static_cast<int>(low >> 16),
              static_cast<int>(low & 0xFFFF));
  }

  D3DDISPLAYMODE desktop = {};
  if (!ReadDesktopMode(d3d, &desktop)) {
    // Only a windowed start depends on the desktop format; full screen picks its own mode below.
    if (windowed) return false;
    desktop.Format = D3DFMT_UNKNOWN;
  }

  windowedPresent = D3DPRESENT_PARAMETERS{};
  windowedPresent.BackBufferWidth = static_cast<UINT>(width);
  windowedPresent.BackBufferHeight = static_cast<UINT>(height);
  windowedPresent.BackBufferFormat = desktop.Format;
  windowedPresent.BackBufferCount = 1;
  windowedPresent.MultiSampleType = D3DMULTISAMPLE_NONE;
  windowedPresent.SwapEffect = D3DSWAPEFFECT_COPY;
  windowedPresent.hDeviceWindow = window;
  windowedPresent.Windowed = TRUE;

  // The best format among the modes of the device's size; the first of equal rank wins.
  D3DFORMAT best = D3DFMT_UNKNOWN;
  const UINT modeCount = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT);
  for (UINT i = 0; i < modeCount; ++i) {
    D3DDISPLAYMODE mode = {};
    d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode);
    if (mode.Width != static_cast<UINT>(width) || mode.Height != static_cast<UINT>(height)) continue;
    const int rank = FormatRank(mode.Format);
    // A 16-bit request rules out the 32-bit formats, but a 32-bit request doesn't rule out 16-bit
    // ones. Given R5G6B5 and X8R8G8B8, 16 picks the first and 32 the second; given R5G6B5 alone,
    // both pick it.
    if (bitsPerPixel == 16 && rank > 3) continue;
    if (rank > FormatRank(best)) best = mode.Format;
  }
  if (best == D3DFMT_UNKNOWN) {
    LogError("Can't find appropriate full screen video mode.");
    // Windowed mode can go on without a full-screen mode; best then stays unknown.
    if (!windowed) return false;
  }

  fullscreenPresent = D3DPRESENT_PARAMETERS{};
  fullscreenPresent.BackBufferWidth = static_cast<UINT>(width);
  fullscreenPresent.BackBufferHeight = static_cast<UINT>(height);
  fullscreenPresent.BackBufferFormat = best;
  fullscreenPresent.BackBufferCount = 1;
  fullscreenPresent.MultiSampleType = D3DMULTISAMPLE_NONE;
  fullscreenPresent.SwapEffect = D3DSWAPEFFECT_FLIP;
  fullscreenPresent.hDeviceWindow = window;
  fullscreenPresent.Windowed = FALSE;
  fullscreenPresent.FullScreen_RefreshRateInHz = 0;
  // Present doesn't wait for the vertical retrace.
  fullscreenPresent.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

  // A pointer, not a copy: a format that BeginScene writes into windowedPresent is seen by the
  // next reset.
  activePresent = windowed ? &windowedPresent : &fullscreenPresent;
  // Replaces the requested depth with the real one, so it must come after the mode search, which
  // reads the request.
  UpdateBitDepth();

  const DWORD behaviours[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                              D3DCREATE_SOFTWARE_VERTEXPROCESSING};
  // Tried from hardware to software vertex processing; the first that works is kept.
  for (DWORD behaviour : behaviours) {
    if (SUCCEEDED(
            d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviour, activePresent, &d3dDevice)) &&
        d3dDevice) {
      break;
    }
    d3dDevice = nullptr;
  }
  if (!d3dDevice) {
    LogError("Can't create D3D device.");
    return false;
  }

  ApplyWindowMode();
  LogPrintf("\tMode: %d x %d x %s\n\n", width, height, FormatName(best));

  if (!RestoreResources()) return false;
  Clear(0);
  defaultShader.Set(BLEND_ADD, FACTOR_SRCALPHA, FACTOR_INVSRCALPHA, ADDRESS_MIRROR, TEXOP_MODULATE, TEXOP_MODULATE);
  return true;
}

// Only the colour target is cleared. The present parameters ask for no depth buffer, so the depth
// and stencil values play no part.
void cDevice::Clear(sColor colour) {
  if (d3dDevice) d3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
}

// On false the caller must skip both its drawing and EndScene. A lost device is tried again on the
// next call.
bool cDevice::BeginScene() {
  // A frame rendered from inside a reset (a deactivation during the mode switch) draws nothing and
  // never starts a second reset.
  if (resetting || !d3dDevice) return false;
  const HRESULT level = d3dDevice->TestCooperativeLevel();
  // While the device is in this state a reset can't succeed yet.
  if (level == D3DERR_DEVICELOST) return false;
  if (level == D3DERR_DEVICENOTRESET) {
    // The user may have changed the desktop's colour depth meanwhile, and a windowed back buffer
    // has to follow it.
    if (windowed) {
      D3DDISPLAYMODE desktop = {};
      if (!ReadDesktopMode(d3d, &desktop)) return false;
      windowedPresent.BackBufferFormat = desktop.Format;
      bitsPerPixel = FormatRank(desktop.Format) >= 4 ? 32 : 16;
    }
    if (!ResetDevice()) return false;
  }
  d3dDevice->BeginScene();
  return true;
}

void cDevice::EndScene() {
  if (!d3dDevice) return;
  d3dDevice->EndScene();
  d3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

bool cDevice::ResetDevice() {
  resetting = true;
  // Direct3D 8 refuses a reset while resources in the default pool exist, so the buffers go first.
  ReleaseBuffers();
  d3dDevice->Reset(activePresent);
  bool result = RestoreResources();
  // The listener comes last, when buffers and states are back, and its answer decides the result.
  if (result && listener) result = listener->OnDeviceReset();
  resetting = false;
  return result;
}

// Shared by creation and reset, because a reset also drops every render state and transform.
bool cDevice::RestoreResources() {
  if (!CreateBuffers()) return false;
  SetDefaultStates();
  return true;
}

void cDevice::SetDefaultStates() {
  static const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } kRenderStates[] = {
      {D3DRS_LIGHTING, FALSE},        {D3DRS_SPECULARENABLE, FALSE}, {D3DRS_CULLMODE, D3DCULL_NONE},
      {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_ZFUNC, D3DCMP_NEVER},   {D3DRS_ZENABLE, FALSE},
      {D3DRS_ZWRITEENABLE, FALSE},    {D3DRS_CLIPPING, FALSE},       {D3DRS_STENCILENABLE, FALSE},
      {D3DRS_DITHERENABLE, FALSE},    {D3DRS_LASTPIXEL, TRUE},       {D3DRS_MULTISAMPLEANTIALIAS, FALSE},
  };
  static const struct {
    D3DTEXTURESTAGESTATETYPE state;
    DWORD value;
  } kStageStates[] = {
      {D3DTSS_COLORARG1, D3DTA_DIFFUSE},  {D3DTSS_COLORARG2, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
      {D3DTSS_ALPHAARG2, D3DTA_TEXTURE},  {D3DTSS_MIPFILTER, D3DTEXF_POINT}, {D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
      {D3DTSS_MINFILTER, D3DTEXF_LINEAR},
  };
  // These are set here once, so code that changes one for its own drawing has to allow for it
  // staying changed until the next reset.
  for (const auto& s : kRenderStates) d3dDevice->SetRenderState(s.state, s.value);
  for (const auto& s : kStageStates) d3dDevice->SetTextureStageState(0, s.state, s.value);

  D3DMATRIX identity = {};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  d3dDevice->SetTransform(D3DTS_VIEW, &identity);
  SetProjection();
}

// Uses the virtual size, so drawing coordinates don't depend on the resolution: with a virtual 800
// x 600, x = 400 is mid-screen at any width. Does nothing before the device exists.
void cDevice::SetProjection() {
  if (!d3dDevice) return;
  D3DMATRIX projection;
  MatrixOrtho2D(&projection, static_cast<float>(virtualWidth), static_cast<float>(virtualHeight));
  d3dDevice->SetTransform(D3DTS_PROJECTION, &projection);
}

// X8R8G8B8 has rank 4 and gives 32; A1R5G5B5 has rank 3 and gives 16.
void cDevice::UpdateBitDepth() { bitsPerPixel = FormatRank(activePresent->BackBufferFormat) >= 4 ? 32 : 16; }

// Releases in reverse order of creation, with the DLL last because the objects' code lives in it.
void cDevice::ShutdownD3D() {
  ReleaseBuffers();
  if (d3dDevice) {
    d3dDevice->Release();
    d3dDevice = nullptr;
  }
  if (d3d) {
    d3d->Release();
    d3d = nullptr;
  }
  if (d3d8Module) {
    FreeLibrary(d3d8Module);
    d3d8Module = nullptr;
  }
}

}  // namespace vq
