// The rasteriser: triangles with fixed-point (1/256 px) edge functions and the top-left fill rule,
// spans solved per row (no per-pixel edge tests), scissored to the target; lines by the nearest
// pixel along the major axis (with or without the last pixel); points as the nearest pixel.
// Colour and texture coordinates are affine planes sampled at pixel centres.
#include <algorithm>
#include <cmath>

#include "d3d8/pipeline.h"

namespace plat::d3d8impl {
namespace {

constexpr double kSubPixel = 256.0;
// Vertices further out than this (in pixels) are beyond what the fixed-point set-up holds.
constexpr double kMaxCoordinate = 1 << 20;

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// An attribute as a plane over the screen: value(x, y) = at + dx (x - x0) + dy (y - y0).
struct Plane {
  double at, dx, dy;
  double Value(double x, double y, double x0, double y0) const { return at + dx * (x - x0) + dy * (y - y0); }
};

Plane PlaneOf(const double* x, const double* y, double a0, double a1, double a2) {
  double x10 = x[1] - x[0], y10 = y[1] - y[0], x20 = x[2] - x[0], y20 = y[2] - y[0];
  double det = x10 * y20 - x20 * y10;
  double d1 = a1 - a0, d2 = a2 - a0;
  return {a0, (d1 * y20 - d2 * y10) / det, (d2 * x10 - d1 * x20) / det};
}

double ChannelOf(uint32_t argb, int k) { return (double)((argb >> (8 * k)) & 0xFF); }

// Texel coordinates of the shading's level: bilinear samples centre on texels at half texels.
double TexelOffset(const Shading& sh) { return sh.bilinear ? 0.5 : 0.0; }

void FillPixel(Target& target, const Shading& sh, SpanFunction span, int x, int y, const ScreenVertex& v) {
  if (x < 0 || y < 0 || x >= target.width || y >= target.height) return;
  Span sp;
  sp.dst = target.pixels.data() + (size_t)y * target.width + x;
  sp.count = 1;
  sp.s = (float)(v.u * sh.width - TexelOffset(sh));
  sp.t = (float)(v.v * sh.height - TexelOffset(sh));
  sp.ds = sp.dt = 0.0f;
  for (int k = 0; k < 4; ++k) {
    sp.c[k] = (int32_t)(ChannelOf(v.color, k) * 65536.0);
    sp.dc[k] = 0;
  }
  span(sh, sp);
}

void DrawTriangle(Target& target, const DrawState& state, const ScreenVertex* in) {
  const ScreenVertex* v[3] = {&in[0], &in[1], &in[2]};
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(v[i]->x) < kMaxCoordinate && std::fabs(v[i]->y) < kMaxCoordinate)) return;
  int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    X[i] = (int64_t)std::llround(v[i]->x * kSubPixel);
    Y[i] = (int64_t)std::llround(v[i]->y * kSubPixel);
  }
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return;
  // With y pointing down, a positive area is clockwise on screen.
  if ((state.cull == D3DCULL_CCW && area < 0) || (state.cull == D3DCULL_CW && area > 0)) return;
  if (area < 0) {
    std::swap(v[1], v[2]);
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }
  int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
  int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
  int y0 = (int)std::max<int64_t>(0, -FloorDiv(-minY, 256));
  int y1 = (int)std::min<int64_t>(target.height - 1, FloorDiv(maxY, 256));
  int xLo = (int)std::max<int64_t>(0, -FloorDiv(-minX, 256));
  int xHi = (int)std::min<int64_t>(target.width - 1, FloorDiv(maxX, 256));
  if (y0 > y1 || xLo > xHi) return;

  // Edge i runs from vertex i to i + 1; inside means E > 0, or E == 0 on a top or left edge.
  // E(X, Y) = a X + b(Y) at pixel centre (X, Y).
  int64_t a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
    bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    a[i] = -dy * 256;
    b[i] = dx * ((int64_t)y0 * 256 - Y[i]) + dy * X[i] - (topLeft ? 0 : 1);
  }

  double px[3], py[3];
  for (int i = 0; i < 3; ++i) {
    px[i] = (double)X[i] / kSubPixel;
    py[i] = (double)Y[i] / kSubPixel;
  }
  Plane u = PlaneOf(px, py, v[0]->u, v[1]->u, v[2]->u);
  Plane w = PlaneOf(px, py, v[0]->v, v[1]->v, v[2]->v);
  double w0 = state.texture ? state.texture->LevelAt(0).width : 1, h0 = state.texture ? state.texture->LevelAt(0).height : 1;
  Shading sh = PrepareShading(state, (float)(u.dx * w0), (float)(w.dx * h0), (float)(u.dy * w0), (float)(w.dy * h0));
  // Colour planes; a span needs per-pixel colour only when the colour changes along x.
  Plane c[4];
  bool varies = false, gouraud = false;
  for (int k = 0; k < 4; ++k) {
    c[k] = PlaneOf(px, py, ChannelOf(v[0]->color, k), ChannelOf(v[1]->color, k), ChannelOf(v[2]->color, k));
    varies = varies || ChannelOf(v[0]->color, k) != ChannelOf(v[1]->color, k) ||
             ChannelOf(v[0]->color, k) != ChannelOf(v[2]->color, k);
    gouraud = gouraud || std::lround(c[k].dx * 65536.0) != 0;
  }
  SpanFunction span = SelectSpan(sh, gouraud);
  Span sp;
  sp.ds = (float)(u.dx * sh.width);
  sp.dt = (float)(w.dx * sh.height);
  for (int k = 0; k < 4; ++k) sp.dc[k] = gouraud ? (int32_t)std::lround(c[k].dx * 65536.0) : 0;
  const double offset = TexelOffset(sh);

  for (int y = y0; y <= y1; ++y) {
    int64_t left = xLo, right = xHi;
    for (int i = 0; i < 3; ++i) {
      int64_t bi = b[i] + (int64_t)(y - y0) * ((X[(i + 1) % 3] - X[i]) * 256);
      if (a[i] > 0) left = std::max(left, -FloorDiv(bi, a[i]));  // X >= ceil(-b / a)
      else if (a[i] < 0) right = std::min(right, FloorDiv(bi, -a[i]));
      else if (bi < 0) right = -1;
    }
    if (left > right) continue;
    int x = (int)left;
    sp.dst = target.pixels.data() + (size_t)y * target.width + x;
    sp.count = (int)(right - left + 1);
    sp.s = (float)(u.Value(x, y, px[0], py[0]) * sh.width - offset);
    sp.t = (float)(w.Value(x, y, px[0], py[0]) * sh.height - offset);
    for (int k = 0; k < 4; ++k)
      sp.c[k] = varies ? (int32_t)std::lround(c[k].Value(x, y, px[0], py[0]) * 65536.0)
                        : (int32_t)(c[k].at * 65536.0);
    span(sh, sp);
  }
}

void DrawLine(Target& target, const DrawState& state, const ScreenVertex& p, const ScreenVertex& q) {
  double dx = (double)q.x - p.x, dy = (double)q.y - p.y;
  bool xMajor = std::fabs(dx) >= std::fabs(dy);
  double from = std::floor((xMajor ? p.x : p.y) + 0.5), to = std::floor((xMajor ? q.x : q.y) + 0.5);
  double length = xMajor ? dx : dy;
  if (length == 0.0) return;
  if (std::fabs(from) > kMaxCoordinate || std::fabs(to) > kMaxCoordinate) return;
  int step = to >= from ? 1 : -1;
  int count = (int)std::fabs(to - from) + (state.lastPixel ? 1 : 0);
  Shading sh = PrepareShading(state, 0, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    double major = from + i * step;
    double f = std::min(std::max((major - (xMajor ? p.x : p.y)) / length, 0.0), 1.0);
    ScreenVertex at;
    at.x = (float)(p.x + dx * f);
    at.y = (float)(p.y + dy * f);
    at.u = (float)(p.u + ((double)q.u - p.u) * f);
    at.v = (float)(p.v + ((double)q.v - p.v) * f);
    at.color = 0;
    for (int k = 0; k < 4; ++k) {
      double value = ChannelOf(p.color, k) + (ChannelOf(q.color, k) - ChannelOf(p.color, k)) * f;
      at.color |= (uint32_t)std::lround(value) << (8 * k);
    }
    int x = xMajor ? (int)major : (int)std::floor(at.x + 0.5);
    int y = xMajor ? (int)std::floor(at.y + 0.5) : (int)major;
    FillPixel(target, sh, SelectSpan(sh, false), x, y, at);
  }
}

}  // namespace

void DrawTriangles(Target& target, const DrawState& state, const ScreenVertex* vertices, size_t triangleCount) {
  for (size_t i = 0; i < triangleCount; ++i) DrawTriangle(target, state, vertices + 3 * i);
}

void DrawLines(Target& target, const DrawState& state, const ScreenVertex* vertices, size_t lineCount) {
  for (size_t i = 0; i < lineCount; ++i) DrawLine(target, state, vertices[2 * i], vertices[2 * i + 1]);
}

void DrawPoints(Target& target, const DrawState& state, const ScreenVertex* vertices, size_t pointCount) {
  Shading sh = PrepareShading(state, 0, 0, 0, 0);
  SpanFunction span = SelectSpan(sh, false);
  for (size_t i = 0; i < pointCount; ++i) {
    const ScreenVertex& v = vertices[i];
    if (!(std::fabs(v.x) < kMaxCoordinate && std::fabs(v.y) < kMaxCoordinate)) continue;
    FillPixel(target, sh, span, (int)std::floor(v.x + 0.5), (int)std::floor(v.y + 0.5), v);
  }
}

}  // namespace plat::d3d8impl
