// Vertex fetch and transform: FVF 0x142 vertices through world x view x projection and the viewport
// into screen space, where pixel centres lie on whole coordinates (no half-pixel shift of our own).
#include <cstring>

#include "d3d8/internal.h"

namespace plat::d3d8impl {

void TransformVertices(const DrawState& state, const BYTE* vertexData, const uint16_t* indices, size_t count,
                       ScreenVertex* out) {
  const D3DMATRIX& m = state.transform;
  const double halfW = state.viewport.Width * 0.5, halfH = state.viewport.Height * 0.5;
  const double left = state.viewport.X, top = state.viewport.Y;
  for (size_t k = 0; k < count; ++k) {
    const BYTE* v = vertexData + (indices ? indices[k] : k) * kVertexStride;
    float p[3], uv[2];
    uint32_t color;
    std::memcpy(p, v, 12);
    std::memcpy(&color, v + 12, 4);
    std::memcpy(uv, v + 16, 8);
    double cx = (double)p[0] * m._11 + (double)p[1] * m._21 + (double)p[2] * m._31 + m._41;
    double cy = (double)p[0] * m._12 + (double)p[1] * m._22 + (double)p[2] * m._32 + m._42;
    double cw = (double)p[0] * m._14 + (double)p[1] * m._24 + (double)p[2] * m._34 + m._44;
    if (cw != 1.0 && cw != 0.0) {
      cx /= cw;
      cy /= cw;
    }
    out[k].x = (float)(left + (1.0 + cx) * halfW);
    out[k].y = (float)(top + (1.0 - cy) * halfH);
    out[k].color = color;
    out[k].u = uv[0];
    out[k].v = uv[1];
  }
}

}  // namespace plat::d3d8impl
