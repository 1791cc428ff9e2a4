// Texture sampling set-up: the mip level a triangle reads (point selection from its texel-per-pixel
// footprint, which an affine mapping makes constant) and the filter that applies to it.
#include <algorithm>
#include <cmath>

#include "d3d8/pipeline.h"

namespace plat::d3d8impl {

Shading PrepareShading(const DrawState& state, float dsdx, float dtdx, float dsdy, float dtdy) {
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
  // Level of detail: log2 of the longer footprint axis, in level-0 texels per pixel.
  double rx2 = (double)dsdx * dsdx + (double)dtdx * dtdx, ry2 = (double)dsdy * dsdy + (double)dtdy * dtdy;
  double rho2 = std::max(rx2, ry2);
  bool minifying = rho2 > 1.0;
  int level = 0;
  if (minifying && state.mipFilter != D3DTEXF_NONE) {
    double lambda = 0.5 * std::log2(rho2);
    level = std::min((int)std::floor(lambda + 0.5), state.texture->LevelCount() - 1);
  }
  const Level& l = state.texture->LevelAt(level);
  sh.texels = l.texels;
  sh.width = l.width;
  sh.height = l.height;
  sh.bilinear = (minifying ? state.minFilter : state.magFilter) == D3DTEXF_LINEAR;
  return sh;
}

}  // namespace plat::d3d8impl
