// The rasteriser: triangles with fixed-point (1/256 px) edge functions and the top-left fill rule,
// spans solved per row (no per-pixel edge tests), scissored to the target; a quad's two halves
// that make an axis-aligned rectangle or a convex quad are drawn as that one shape; lines by the
// nearest pixel along the major axis (with or without the last pixel); points as the nearest pixel.
// Colour and texture coordinates are affine planes sampled at pixel centres. A frame's draw calls
// can be split into bands of rows drawn by several threads (one by default; the threads are in
// bands.cpp).
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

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

// Nearest integer (ties to even) without a library call.
inline int64_t Round(double v) { return _mm_cvtsd_si64(_mm_set_sd(v)); }

// One edge's bound on a row: the first (a > 0) or last (a < 0) X with a X + b >= 0, found from an
// estimate x by the exact integer test, so no row needs a division.
inline int64_t FirstInside(int64_t a, int64_t b, int64_t x) {
  while (a * x + b < 0) ++x;
  while (a * (x - 1) + b >= 0) --x;
  return x;
}
inline int64_t LastInside(int64_t a, int64_t b, int64_t x) {
  while (a * x + b < 0) --x;
  while (a * (x + 1) + b >= 0) ++x;
  return x;
}

// An attribute as a plane over the screen: value(x, y) = at + dx (x - x0) + dy (y - y0).
struct Plane {
  double at, dx, dy;
  double Value(double x, double y, double x0, double y0) const { return at + dx * (x - x0) + dy * (y - y0); }
};

// The plane through three vertices' values of an attribute; invDet is 1 / twice the signed area.
Plane PlaneOf(const double* x, const double* y, double invDet, double a0, double a1, double a2) {
  double x10 = x[1] - x[0], y10 = y[1] - y[0], x20 = x[2] - x[0], y20 = y[2] - y[0];
  double d1 = a1 - a0, d2 = a2 - a0;
  return {a0, (d1 * y20 - d2 * y10) * invDet, (d2 * x10 - d1 * x20) * invDet};
}

double ChannelOf(uint32_t argb, int k) { return (double)((argb >> (8 * k)) & 0xFF); }

// Texel coordinates of the shading's level: bilinear samples centre on texels at half texels.
double TexelOffset(const Shading& sh) { return sh.bilinear ? 0.5 : 0.0; }

// Rows: the band being drawn.
struct Rows {
  int first, last;
};

void FillPixel(Target& target, const Shading& sh, SpanFunction span, int x, int y, const ScreenVertex& v, Rows rows) {
  if (x < 0 || y < rows.first || x >= target.width || y > rows.last) return;
  Span sp;
  sp.dst = target.pixels.data() + (size_t)y * target.width + x;
  sp.count = 1;
  sp.room = target.width - x;
  sp.s = (float)(v.u * sh.width - TexelOffset(sh));
  sp.t = (float)(v.v * sh.height - TexelOffset(sh));
  sp.ds = sp.dt = 0.0f;
  for (int k = 0; k < 4; ++k) {
    sp.c[k] = (int32_t)(ChannelOf(v.color, k) * 65536.0);
    sp.dc[k] = 0;
  }
  sp.flat = v.color;
  span(sh, sp);
}

// Whether the stage's alpha is the vertex colour's alpha (so an untextured triangle's vertex alphas
// say exactly what blending will do).
bool AlphaIsDiffuse(const Shading& sh) {
  auto diffuse = [](DWORD arg) { return (arg & 0xF) != D3DTA_TEXTURE; };
  return sh.alphaOp == D3DTOP_MODULATE || (sh.alphaOp == D3DTOP_SELECTARG1 && diffuse(sh.alphaArg1)) ||
         (sh.alphaOp == D3DTOP_SELECTARG2 && diffuse(sh.alphaArg2));
}

// The pixels of an axis-aligned rectangle, in 1/256 px: left, top, right, bottom.
struct Rectangle {
  int64_t left, top, right, bottom;
};

// The shadings one draw call samples with, made once for each mip level and filter its triangles
// pick, with their span routines: most calls draw many small triangles of one footprint.
class ShadingCache {
 public:
  explicit ShadingCache(const DrawState& state) : state_(state) {}

  const Shading& Get(Footprint f, bool gouraud, SpanFunction* span) {
    Entry& e = entries_[std::min(f.level, kMaxLevels - 1)][f.minifying];
    if (!e.made) {
      e.shading = ShadingFor(state_, f);
      e.made = true;
    }
    if (!e.span[gouraud]) e.span[gouraud] = SelectSpan(e.shading, gouraud);
    *span = e.span[gouraud];
    return e.shading;
  }

 private:
  struct Entry {
    bool made = false;
    Shading shading;
    SpanFunction span[2] = {nullptr, nullptr};
  };
  const DrawState& state_;
  Entry entries_[kMaxLevels][2];
};

// Rasterises rows rowFirst .. rowLast of a convex polygon of three or four corners (a band of the
// target, or all of it); a four-cornered one is a quad's two triangles (A, B, C) and (C, D, A), which
// the fill rule would split along A C without overlap or gap, drawn whole from the planes of one of
// them where they make a convex quad with their attributes in one plane, else one by one. With
// `rect`, the polygon is half of that rectangle, drawn whole the same way.
void DrawPolygon(Target& target, ShadingCache& shadings, const DrawState& state, const ScreenVertex* const* corners,
                 int n, int rowFirst, int rowLast, const Rectangle* rect = nullptr) {
  const ScreenVertex* v[4] = {corners[0], corners[1], corners[2], n == 4 ? corners[3] : nullptr};
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(v[i]->x) < kMaxCoordinate && std::fabs(v[i]->y) < kMaxCoordinate)) return;
  int64_t X[4], Y[4];
  for (int i = 0; i < n; ++i) {
    X[i] = Round(v[i]->x * kSubPixel);
    Y[i] = Round(v[i]->y * kSubPixel);
  }
  // Two triangles drawn as one quad only where they make a strictly convex one (at this sub-pixel
  // precision); otherwise, and where their attributes are not in one plane (below), one by one.
  auto asTriangles = [&] {
    const ScreenVertex* first[3] = {corners[0], corners[1], corners[2]};
    const ScreenVertex* second[3] = {corners[2], corners[3], corners[0]};
    DrawPolygon(target, shadings, state, first, 3, rowFirst, rowLast);
    DrawPolygon(target, shadings, state, second, 3, rowFirst, rowLast);
  };
  if (n == 4) {
    int turn = 0;  // the sign every corner must turn by
    for (int i = 0; i < 4; ++i) {
      int j = (i + 1) % 4, k = (i + 2) % 4;
      int64_t cross = (X[j] - X[i]) * (Y[k] - Y[j]) - (Y[j] - Y[i]) * (X[k] - X[j]);
      int sign = cross > 0 ? 1 : cross < 0 ? -1 : 0;
      if (sign == 0 || (turn != 0 && sign != turn)) return asTriangles();
      turn = sign;
    }
  }
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return;
  // With y pointing down, a positive area is clockwise on screen.
  if ((state.cull == D3DCULL_CCW && area < 0) || (state.cull == D3DCULL_CW && area > 0)) return;
  if (area < 0) {  // corners turned clockwise: A C B, or A D C B
    std::swap(v[1], v[n - 1]);
    std::swap(X[1], X[n - 1]);
    std::swap(Y[1], Y[n - 1]);
  }
  int64_t minY = Y[0], maxY = Y[0], minX = X[0], maxX = X[0];
  for (int i = 1; i < n; ++i) {
    minY = std::min(minY, Y[i]);
    maxY = std::max(maxY, Y[i]);
    minX = std::min(minX, X[i]);
    maxX = std::max(maxX, X[i]);
  }
  int y0 = (int)std::max<int64_t>(rowFirst, -FloorDiv(-minY, 256));
  int y1 = (int)std::min<int64_t>(rowLast, FloorDiv(maxY, 256));
  int xLo = (int)std::max<int64_t>(0, -FloorDiv(-minX, 256));
  int xHi = (int)std::min<int64_t>(target.width - 1, FloorDiv(maxX, 256));
  if (rect) {  // pixel centres from the top-left edges inclusive to the bottom-right ones exclusive
    y0 = (int)std::max<int64_t>(rowFirst, -FloorDiv(-rect->top, 256));
    y1 = (int)std::min<int64_t>(rowLast, -FloorDiv(-rect->bottom, 256) - 1);
    xLo = (int)std::max<int64_t>(0, -FloorDiv(-rect->left, 256));
    xHi = (int)std::min<int64_t>(target.width - 1, -FloorDiv(-rect->right, 256) - 1);
  }
  if (y0 > y1 || xLo > xHi) return;

  // Edge i runs from corner i to the next; inside means E > 0, or E == 0 on a top or left edge.
  // E(X, Y) = a X + b(Y) at pixel centre (X, Y).
  // bound[i]: edge i's bound on the previous row, moved by about delta[i] each row.
  const int edges = rect ? 0 : n;
  int64_t a[4], b[4], step[4], bound[4], delta[4];
  for (int i = 0; i < edges; ++i) {
    int j = (i + 1) % n;
    int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
    bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    a[i] = -dy * 256;
    b[i] = dx * ((int64_t)y0 * 256 - Y[i]) + dy * X[i] - (topLeft ? 0 : 1);
    step[i] = dx * 256;
    // Estimates only (the rows correct them exactly), so one division serves both.
    const double inverse = a[i] ? -1.0 / (double)a[i] : 0.0;
    bound[i] = Round((double)b[i] * inverse);
    delta[i] = Round((double)step[i] * inverse);
  }

  double px[4], py[4];
  for (int i = 0; i < n; ++i) {
    px[i] = (double)X[i] / kSubPixel;
    py[i] = (double)Y[i] / kSubPixel;
  }
  const double invDet = 1.0 / ((px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]));
  Plane u = PlaneOf(px, py, invDet, v[0]->u, v[1]->u, v[2]->u);
  Plane w = PlaneOf(px, py, invDet, v[0]->v, v[1]->v, v[2]->v);
  // Colour planes; a span needs per-pixel colour only when the colour changes along x.
  Plane c[4];
  bool varies = false, gouraud = false;
  for (int k = 0; k < 4; ++k) {
    c[k] = PlaneOf(px, py, invDet, ChannelOf(v[0]->color, k), ChannelOf(v[1]->color, k), ChannelOf(v[2]->color, k));
    varies = varies || ChannelOf(v[0]->color, k) != ChannelOf(v[1]->color, k) ||
             ChannelOf(v[0]->color, k) != ChannelOf(v[2]->color, k);
    gouraud = gouraud || Round(c[k].dx * 65536.0) != 0;
  }
  double w0 = state.texture ? state.texture->LevelAt(0).width : 1, h0 = state.texture ? state.texture->LevelAt(0).height : 1;
  if (n == 4) {
    // The planes through three corners, read at the fourth: drawing the quad whole must change no
    // colour by half a unit or more and no texel coordinate by 1/64 texel or more.
    auto off = [&](const Plane& plane, double value) { return std::fabs(plane.Value(px[3], py[3], px[0], py[0]) - value); };
    bool planar = off(u, v[3]->u) < 1.0 / 64 / w0 && off(w, v[3]->v) < 1.0 / 64 / h0;
    for (int k = 0; k < 4 && planar; ++k) planar = off(c[k], ChannelOf(v[3]->color, k)) < 0.5;
    if (!planar) return asTriangles();
  }
  SpanFunction span;
  Shading sh = shadings.Get(FootprintOf(state, (float)(u.dx * w0), (float)(w.dx * h0), (float)(u.dy * w0), (float)(w.dy * h0)),
                            gouraud, &span);
  thread_local uint64_t draws = 0;
  sh.draw = ++draws;
  // Source-alpha blending of an untextured triangle with one alpha everywhere: at 0 it changes
  // nothing, at 255 it is a plain write.
  if (!sh.texels && sh.blend && sh.blendOp == D3DBLENDOP_ADD && sh.srcBlend == D3DBLEND_SRCALPHA &&
      sh.dstBlend == D3DBLEND_INVSRCALPHA && AlphaIsDiffuse(sh) && v[0]->color >> 24 == v[1]->color >> 24 &&
      v[0]->color >> 24 == v[2]->color >> 24) {
    if (v[0]->color >> 24 == 0) return;
    if (v[0]->color >> 24 == 255) {
      sh.blend = false;
      span = SelectSpan(sh, gouraud);
    }
  }
  Span sp;
  sp.ds = (float)(u.dx * sh.width);
  sp.dt = (float)(w.dx * sh.height);
  for (int k = 0; k < 4; ++k) {
    sp.dc[k] = gouraud ? (int32_t)Round(c[k].dx * 65536.0) : 0;
    sp.c[k] = (int32_t)(c[k].at * 65536.0);
  }
  sp.flat = FlatColor(sp.c);
  const double offset = TexelOffset(sh);

  for (int y = y0; y <= y1; ++y) {
    int64_t left = xLo, right = xHi;
    for (int i = 0; i < edges; ++i) {
      int64_t bi = b[i] + (int64_t)(y - y0) * step[i];
      int64_t estimate = y == y0 ? bound[i] : bound[i] + delta[i];
      if (a[i] > 0) left = std::max(left, bound[i] = FirstInside(a[i], bi, estimate));
      else if (a[i] < 0) right = std::min(right, bound[i] = LastInside(a[i], bi, estimate));
      else if (bi < 0) right = -1;
    }
    if (left > right) continue;
    int x = (int)left;
    sp.dst = target.pixels.data() + (size_t)y * target.width + x;
    sp.count = (int)(right - left + 1);
    sp.room = target.width - x;
    sp.s = (float)(u.Value(x, y, px[0], py[0]) * sh.width - offset);
    sp.t = (float)(w.Value(x, y, px[0], py[0]) * sh.height - offset);
    if (varies) {
      for (int k = 0; k < 4; ++k) sp.c[k] = (int32_t)Round(c[k].Value(x, y, px[0], py[0]) * 65536.0);
      sp.flat = FlatColor(sp.c);
    }
    span(sh, sp);
  }
}

bool SameVertex(const ScreenVertex& a, const ScreenVertex& b) {
  return a.x == b.x && a.y == b.y && a.color == b.color && a.u == b.u && a.v == b.v;
}

// Whether a pair of triangles written as quads are, (A, B, C) and (C, D, A), makes an axis-aligned
// rectangle whose attributes lie in one plane (so both halves would interpolate alike).
bool RectangleOf(const ScreenVertex* t, Rectangle* rect) {
  const ScreenVertex &a = t[0], &b = t[1], &c = t[2], &d = t[4];
  for (const ScreenVertex* p : {&a, &b, &c, &d})
    if (!(std::fabs(p->x) < kMaxCoordinate && std::fabs(p->y) < kMaxCoordinate)) return false;
  int64_t ax = Round(a.x * kSubPixel), ay = Round(a.y * kSubPixel), bx = Round(b.x * kSubPixel), by = Round(b.y * kSubPixel);
  int64_t cx = Round(c.x * kSubPixel), cy = Round(c.y * kSubPixel), dx = Round(d.x * kSubPixel), dy = Round(d.y * kSubPixel);
  bool across = ay == by && bx == cx && cy == dy && dx == ax;
  bool down = ax == bx && by == cy && cx == dx && dy == ay;
  if (!(across || down) || ax == cx || ay == cy) return false;
  auto planar = [](double pa, double pb, double pc, double pd) { return std::fabs(pa + pc - pb - pd) <= 1e-6 * (1 + std::fabs(pd)); };
  if (!planar(a.u, b.u, c.u, d.u) || !planar(a.v, b.v, c.v, d.v)) return false;
  for (int k = 0; k < 4; ++k)
    if (ChannelOf(a.color, k) + ChannelOf(c.color, k) != ChannelOf(b.color, k) + ChannelOf(d.color, k)) return false;
  *rect = {std::min(ax, cx), std::min(ay, cy), std::max(ax, cx), std::max(ay, cy)};
  return true;
}

void DrawLine(Target& target, const DrawState& state, const ScreenVertex& p, const ScreenVertex& q, Rows rows) {
  double dx = (double)q.x - p.x, dy = (double)q.y - p.y;
  bool xMajor = std::fabs(dx) >= std::fabs(dy);
  double from = std::floor((xMajor ? p.x : p.y) + 0.5), to = std::floor((xMajor ? q.x : q.y) + 0.5);
  double length = xMajor ? dx : dy;
  for (float c : {p.x, p.y, q.x, q.y})
    if (!(std::fabs(c) < kMaxCoordinate)) return;  // also refuses NaN
  if (length == 0.0) return;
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
    FillPixel(target, sh, SelectSpan(sh, false), x, y, at, rows);
  }
}

// The rows a triangle reaches, and whether the next one makes a quad with it, (A, B, C) and (C, D,
// A), in which case the rows are the quad's. The rows are a conservative range; NaN rows fail every
// test and reach DrawPolygon, which refuses them.
struct TriangleRows {
  float top, bottom;
  bool pair;
};

TriangleRows RowsOf(const ScreenVertex* v, bool last) {
  TriangleRows r{std::min({v[0].y, v[1].y, v[2].y}), std::max({v[0].y, v[1].y, v[2].y}),
                 !last && SameVertex(v[3], v[2]) && SameVertex(v[5], v[0])};
  if (r.pair) {
    r.top = std::min(r.top, v[4].y);
    r.bottom = std::max(r.bottom, v[4].y);
  }
  return r;
}

// The rows `rows` of one call's triangles: single triangles, or pairs written as quads are, drawn as
// the rectangle or convex quad they make, or as two triangles after all. A triangle or pair outside
// the rows costs a comparison; `known`, when given, holds every triangle's RowsOf already.
void DrawTriangleRows(Target& target, const DrawState& state, const ScreenVertex* vertices, size_t triangleCount,
                      Rows rows, const TriangleRows* known) {
  ShadingCache shadings(state);
  const float first = (float)rows.first, last = (float)rows.last;
  for (size_t i = 0; i < triangleCount; ++i) {
    const ScreenVertex* v = vertices + 3 * i;
    const TriangleRows r = known ? known[i] : RowsOf(v, i + 1 == triangleCount);
    if (r.pair) ++i;
    if (r.bottom + 1.0f < first || r.top - 1.0f > last) continue;
    const ScreenVertex* corners[4] = {&v[0], &v[1], &v[2], r.pair ? &v[4] : nullptr};
    Rectangle rect;
    if (!r.pair) {
      DrawPolygon(target, shadings, state, corners, 3, rows.first, rows.last);
    } else if (RectangleOf(v, &rect)) {
      DrawPolygon(target, shadings, state, corners, 3, rows.first, rows.last, &rect);
    } else {
      DrawPolygon(target, shadings, state, corners, 4, rows.first, rows.last);
    }
  }
}

void DrawPointRows(Target& target, const DrawState& state, const ScreenVertex* vertices, size_t pointCount, Rows rows) {
  Shading sh = PrepareShading(state, 0, 0, 0, 0);
  SpanFunction span = SelectSpan(sh, false);
  for (size_t i = 0; i < pointCount; ++i) {
    const ScreenVertex& v = vertices[i];
    if (!(std::fabs(v.x) < kMaxCoordinate && std::fabs(v.y) < kMaxCoordinate)) continue;
    FillPixel(target, sh, span, (int)std::floor(v.x + 0.5), (int)std::floor(v.y + 0.5), v, rows);
  }
}

}  // namespace

void DrawBatches(Target& target, const Batch* batches, size_t batchCount, size_t vertexCount, ScreenVertex* vertices) {
  if (batchCount == 0) return;
  int threads = RasterThreads();
  // The transform in chunks of vertices, each through the batches it holds part of (a batch's
  // vertices run up to the next batch's, the last batch's to the end).
  auto transform = [&](size_t from, size_t to) {
    size_t b = std::upper_bound(batches, batches + batchCount, from, [](size_t v, const Batch& x) { return v < x.first; }) -
               batches - 1;
    for (; b < batchCount && batches[b].first < to; ++b) {
      const size_t end = b + 1 < batchCount ? batches[b + 1].first : vertexCount;
      const size_t first = std::max(from, batches[b].first), last = std::min(to, end);
      if (first >= last) continue;
      const Batch& batch = batches[b];
      const size_t skip = first - batch.first;
      if (batch.indices)
        TransformVertices(batch.state, batch.vertices, batch.indices + skip, last - first, vertices + first);
      else
        TransformVertices(batch.state, batch.vertices + skip * kVertexStride, nullptr, last - first, vertices + first);
    }
  };
  if (threads == 1 || vertexCount < 4096) {
    transform(0, vertexCount);
  } else {
    const int chunks = threads * 2;
    RunBands(threads, chunks, [&](int k) { transform(vertexCount * k / chunks, vertexCount * (k + 1) / chunks); });
  }
  int bands = threads == 1 ? 1 : std::max(1, std::min(threads * 4, target.height / 16));
  // With several bands, each band passes over every triangle: their rows and pairs are found once,
  // shared out in chunks, rather than by every band. The stores are the calling thread's (devices may
  // draw on several), named here so that the band threads use these very ones.
  thread_local std::vector<TriangleRows> rowsKept;
  thread_local std::vector<size_t> rowsAtKept;
  std::vector<TriangleRows>& known = rowsKept;
  std::vector<size_t>& knownAt = rowsAtKept;  // each batch's first triangle in `known`
  if (bands > 1) {
    knownAt.assign(batchCount, 0);
    size_t triangles = 0;
    for (size_t b = 0; b < batchCount; ++b) {
      knownAt[b] = triangles;
      if (batches[b].type == D3DPT_TRIANGLELIST) triangles += batches[b].count;
    }
    if (known.size() < triangles) known.resize(triangles);
    const int chunks = threads * 2;
    RunBands(threads, chunks, [&](int k) {
      const size_t from = triangles * k / chunks, to = triangles * (k + 1) / chunks;
      size_t b = std::upper_bound(knownAt.begin(), knownAt.end(), from) - knownAt.begin() - 1;
      for (size_t t = from; t < to; ++t) {
        while (batches[b].type != D3DPT_TRIANGLELIST || t >= knownAt[b] + batches[b].count) ++b;
        const size_t i = t - knownAt[b];
        known[t] = RowsOf(vertices + batches[b].first + 3 * i, i + 1 == batches[b].count);
      }
    });
  }
  auto band = [&](int k) {
    const Rows rows{target.height * k / bands, target.height * (k + 1) / bands - 1};
    for (size_t b = 0; b < batchCount; ++b) {
      const Batch& batch = batches[b];
      const ScreenVertex* v = vertices + batch.first;
      if (batch.type == D3DPT_TRIANGLELIST) {
        DrawTriangleRows(target, batch.state, v, batch.count, rows, bands > 1 ? known.data() + knownAt[b] : nullptr);
      } else if (batch.type == D3DPT_LINELIST) {
        for (size_t i = 0; i < batch.count; ++i) DrawLine(target, batch.state, v[2 * i], v[2 * i + 1], rows);
      } else {
        DrawPointRows(target, batch.state, v, batch.count, rows);
      }
    }
  };
  if (bands == 1) band(0);
  else RunBands(threads, bands, band);
}

}  // namespace plat::d3d8impl
