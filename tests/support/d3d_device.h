// A Direct3D device of the stand-in set up the way the engine sets its own up (dynamic buffers bound,
// fixed-function states, the 2D projection, the default shader), for the rasteriser's tests and its
// benchmark alike. Needs no test framework.
#pragma once

#include <functional>
#include <string>

#include "d3d8/d3d8.h"

namespace vqtest {

// The engine's projection: whole virtual coordinates fall on pixel edges.
D3DMATRIX Ortho2D(float w, float h);

struct D3DTestDevice {
  static constexpr UINT kVertices = 65000;  // the capacity of each dynamic buffer, as the engine's

  // Creates `device` with a back buffer of this size and format on `d3d` (made first when null), its
  // buffers, states and projection, and clears it to 0. False with `error` naming the failed call.
  bool Create(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8);
  // Unbinds and releases the buffers and the device; `d3d` stays.
  void Release();

  // The engine's default shader: add, source alpha, inverse source alpha; mirror; modulate.
  void SetShader(DWORD blendOp = D3DBLENDOP_ADD, DWORD src = D3DBLEND_SRCALPHA, DWORD dst = D3DBLEND_INVSRCALPHA,
                 DWORD address = D3DTADDRESS_MIRROR, DWORD colorOp = D3DTOP_MODULATE, DWORD alphaOp = D3DTOP_MODULATE,
                 bool blend = true);

  // A managed A8R8G8B8 texture filled by texel(x, y), or null; the caller releases it.
  IDirect3DTexture8* MakeTexture(int width, int height, const std::function<DWORD(int, int)>& texel);

  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  std::string error;
};

}  // namespace vqtest
