// The pixel pipeline shared by the rasteriser, the sampler and the fragment stage: what one draw's
// spans need (texture level, addressing, stage-0 operations, blending) and the exact 8-bit helpers.
#pragma once

#include <cstdint>

#include "d3d8/internal.h"

namespace plat::d3d8impl {

// The shading of one triangle: the draw's state resolved for the mip level it samples.
struct Shading {
  const uint32_t* texels = nullptr;  // null: no texture (reads as opaque white)
  int width = 1, height = 1;         // of the sampled level
  uint64_t contents = 0;             // what the level's texels hold (Level::contents)
  DWORD addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
  bool bilinear = false;
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  bool blend = false;
  DWORD srcBlend, dstBlend, blendOp;
  // Which triangle this is, so its spans can share work that depends only on the triangle (one
  // count per thread from 1; 0 shares nothing).
  uint64_t draw = 0;
};

// One run of pixels on a row. s and t are texel coordinates of the sampled level (bilinear: already
// less half a texel) at the first pixel; colours are 8.16 fixed point per channel (B, G, R, A).
struct Span {
  uint32_t* dst;
  int count;
  int room;  // pixels from dst to the end of its row (count or more)
  float s, t, ds, dt;
  int32_t c[4], dc[4];
  uint32_t flat;  // the colour at the first pixel as ARGB (all of it without Gouraud shading)
};

// The ARGB colour that a span's 8.16 channels give at its first pixel.
inline uint32_t FlatColor(const int32_t* c) {
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    int32_t v = (c[k] + 0x8000) >> 16;
    out |= (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v) << (8 * k);
  }
  return out;
}

using SpanFunction = void (*)(const Shading&, const Span&);

// The span routine specialised for this shading (fragment.cpp); gouraud false when the colour is
// the same at every pixel (dc all zero).
SpanFunction SelectSpan(const Shading& shading, bool gouraud);
// The AVX2 routine for it, or null when there is none (other states, or no AVX2 on this machine).
SpanFunction SelectSpanAvx2(const Shading& shading, bool gouraud, bool modulate, bool alphaBlend);

// The mip level a triangle samples for its texel-per-pixel footprint, and the shading it gives
// (sampler.cpp). ds and dt are level-0 texel steps per pixel along x and y.
struct Footprint {
  int level = 0;
  bool minifying = false;
};
Footprint FootprintOf(const DrawState& state, float dsdx, float dtdx, float dsdy, float dtdy);
Shading ShadingFor(const DrawState& state, Footprint footprint);
Shading PrepareShading(const DrawState& state, float dsdx, float dtdx, float dsdy, float dtdy);

// Exact 8-bit arithmetic: x * 255 / 255 and x * 0 stay exact.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// A texel index folded into [0, n) by the addressing mode.
inline int Address(int i, int n, DWORD mode) {
  if ((n & (n - 1)) == 0) {
    if (mode == D3DTADDRESS_WRAP) return i & (n - 1);
    if (mode == D3DTADDRESS_MIRROR) {
      int m = i & (2 * n - 1);
      return m < n ? m : 2 * n - 1 - m;
    }
  } else {
    if (mode == D3DTADDRESS_WRAP) {
      int m = i % n;
      return m < 0 ? m + n : m;
    }
    if (mode == D3DTADDRESS_MIRROR) {
      int m = i % (2 * n);
      if (m < 0) m += 2 * n;
      return m < n ? m : 2 * n - 1 - m;
    }
  }
  return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

}  // namespace plat::d3d8impl
