// Texture sampling set-up: the mip level a triangle reads (point selection from its texel-per-pixel
// footprint, which an affine mapping makes constant) and the filter that applies to it.
#include <algorithm>
#include <cmath>

#include "d3d8/pipeline.h"

namespace plat::d3d8impl {

Footprint FootprintOf(const DrawState& state, float dsdx, float dtdx, float dsdy, float dtdy) {
  Footprint f;
  if (!state.texture) return f;
  // Level of detail: log2 of the longer footprint axis, in level-0 texels per pixel, rounded to the
  // nearest level. Level k starts where 0.5 log2(rho2) reaches k - 0.5, that is at rho2 = 2^(2k - 1),
  // so comparing with those powers of two picks it without a logarithm.
  double rx2 = (double)dsdx * dsdx + (double)dtdx * dtdx, ry2 = (double)dsdy * dsdy + (double)dtdy * dtdy;
  double rho2 = std::max(rx2, ry2);
  f.minifying = rho2 > 1.0;
  if (f.minifying && state.mipFilter != D3DTEXF_NONE) {
    const int last = state.texture->LevelCount() - 1;
    for (double start = 2.0; f.level < last && rho2 >= start; start *= 4.0) ++f.level;
  }
  return f;
}

Shading ShadingFor(const DrawState& state, Footprint footprint) {
  Shading sh;
  sh.colorOp = state.colorOp;
  sh.colorArg1 = state.colorArg1;
  sh.colorArg2 = state.colorArg2;
  sh.alphaOp = state.alphaOp;
  sh.alphaArg1 = state.alphaArg1;
  sh.alphaArg2 = state.alphaArg2;
  sh.blend = state.blend;
  sh.srcBlend = state.srcBlend;
  sh.dstBlend = state.dstBlend;
  sh.blendOp = state.blendOp;
  sh.addressU = state.addressU;
  sh.addressV = state.addressV;
  if (!state.texture) return sh;
  const Level& l = state.texture->LevelAt(footprint.level);
  sh.texels = l.texels;
  sh.contents = l.contents;
  sh.width = l.width;
  sh.height = l.height;
  sh.bilinear = (footprint.minifying ? state.minFilter : state.magFilter) == D3DTEXF_LINEAR;
  return sh;
}

Shading PrepareShading(const DrawState& state, float dsdx, float dtdx, float dsdy, float dtdy) {
  return ShadingFor(state, FootprintOf(state, dsdx, dtdx, dsdy, dtdy));
}

}  // namespace plat::d3d8impl
