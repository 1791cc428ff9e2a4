// AVX2 span routines, eight pixels a step, for the states the game draws with: no texture, point or
// bilinear sampling of a power-of-two texture, modulated by a flat or Gouraud colour, written or
// alpha-blended. They compute exactly what the scalar routines in fragment.cpp compute; other
// states, and machines without AVX2 (checked at run time), use those.
#include <immintrin.h>

#include <cmath>
#include <functional>
#include <utility>

#include "d3d8/pipeline.h"

// Only the span routines are built for AVX2; the selection below, which runs first on every machine,
// is not.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace plat::d3d8impl {
namespace {

enum Tex { kNoTexture, kPoint, kBilinear };

inline __m256i Address(__m256i i, int n, DWORD mode) {
  if (mode == D3DTADDRESS_WRAP) return _mm256_and_si256(i, _mm256_set1_epi32(n - 1));
  if (mode == D3DTADDRESS_MIRROR) {
    __m256i m = _mm256_and_si256(i, _mm256_set1_epi32(2 * n - 1));
    __m256i upper = _mm256_cmpgt_epi32(m, _mm256_set1_epi32(n - 1));
    return _mm256_xor_si256(m, _mm256_and_si256(upper, _mm256_set1_epi32(2 * n - 1)));
  }
  return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), _mm256_set1_epi32(n - 1));
}

inline __m256i Fixed8(__m256 v) {
  v = _mm256_mul_ps(v, _mm256_set1_ps(256.0f));
  v = _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-1073741824.0f)), _mm256_set1_ps(1073741824.0f));
  return _mm256_cvtps_epi32(v);
}

// Fixed8 for coordinates known to lie well inside the range, which need no clamping.
constexpr float kNear = 4194304.0f;
inline __m256i Fixed8Near(__m256 v) { return _mm256_cvtps_epi32(_mm256_mul_ps(v, _mm256_set1_ps(256.0f))); }

// a (256 - f) + b f over 256, rounded, on 16-bit channels, with f given as f << 7 (f below 256):
// written as a + (b - a) f / 256 so one rounding multiply does it. Exact when f is 0 or a equals b.
inline __m256i Lerp(__m256i a, __m256i b, __m256i f7) {
  return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), f7));
}

// x / 255 rounded, for x up to 255 * 255: (t * 257) >> 16 of t = x + 128.
inline __m256i Div255(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

inline __m256i Mul255(__m256i a, __m256i b) { return Div255(_mm256_mullo_epi16(a, b)); }

inline __m256i BlendAlpha(__m256i src, __m256i dst) {
  const __m256i alphaWords = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                                              6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  __m256i a = _mm256_shuffle_epi8(src, alphaWords);
  __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return Div255(_mm256_add_epi16(_mm256_mullo_epi16(src, a), _mm256_mullo_epi16(dst, ia)));
}

// Per-pixel weights spread over the four 16-bit channels of the pixels an unpack puts in each half.
inline __m256i SpreadLow(__m256i f) {
  const __m256i pattern = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5,
                                           4, 5, 4, 5, 4, 5);
  return _mm256_shuffle_epi8(f, pattern);
}
inline __m256i SpreadHigh(__m256i f) {
  const __m256i pattern = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9, 8,
                                           9, 12, 13, 12, 13, 12, 13, 12, 13);
  return _mm256_shuffle_epi8(f, pattern);
}

inline __m256i Low(__m256i p) { return _mm256_unpacklo_epi8(p, _mm256_setzero_si256()); }
inline __m256i High(__m256i p) { return _mm256_unpackhi_epi8(p, _mm256_setzero_si256()); }

// The interpolated colours of pixels i .. i + 7, as 16-bit channels in the two unpack halves.
inline void Gouraud(const Span& sp, int i, __m256i* lo, __m256i* hi) {
  __m256i packed = _mm256_setzero_si256();
  __m256i index = _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(i));
  for (int k = 0; k < 4; ++k) {
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(sp.c[k]), _mm256_mullo_epi32(_mm256_set1_epi32(sp.dc[k]), index));
    v = _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(0x8000)), 16);
    v = _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
    packed = _mm256_or_si256(packed, _mm256_slli_epi32(v, 8 * k));
  }
  *lo = Low(packed);
  *hi = High(packed);
}

// The lanes below `left`.
inline __m256i TailMask(int left) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(left), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Blends (or not) and stores pixels i .. i + 7 of the span, or only those left of them below eight.
// A short group that still lies inside its row is read and written whole, the lanes past the span
// written back as they were (the row is this thread's alone): cheaper than masked stores.
template <bool kBlend>
inline void Write(const Span& sp, int i, __m256i srcLo, __m256i srcHi) {
  const int left = sp.count - i;
  int* dst = reinterpret_cast<int*>(sp.dst + i);
  auto* whole = reinterpret_cast<__m256i*>(dst);
  if (left >= 8 || sp.room - i >= 8) {
    __m256i d = kBlend || left < 8 ? _mm256_loadu_si256(whole) : _mm256_setzero_si256();
    if (kBlend) {
      srcLo = BlendAlpha(srcLo, Low(d));
      srcHi = BlendAlpha(srcHi, High(d));
    }
    __m256i out = _mm256_packus_epi16(srcLo, srcHi);
    if (left < 8) out = _mm256_blendv_epi8(d, out, TailMask(left));
    _mm256_storeu_si256(whole, out);
    return;
  }
  const __m256i mask = TailMask(left);
  if (kBlend) {
    __m256i d = _mm256_maskload_epi32(dst, mask);
    srcLo = BlendAlpha(srcLo, Low(d));
    srcHi = BlendAlpha(srcHi, High(d));
  }
  _mm256_maskstore_epi32(dst, mask, _mm256_packus_epi16(srcLo, srcHi));
}

// Whether a flat vertex colour is opaque white, which leaves texels as they are under modulation.
template <bool kGouraud>
inline bool IsFlatWhite(__m256i flat) {
  return !kGouraud && _mm256_movemask_epi8(_mm256_cmpeq_epi16(flat, _mm256_set1_epi16(255))) == -1;
}

// Eight texels (as 16-bit halves) times the vertex colour, then blended and written at pixel i.
template <bool kGouraud, bool kBlend>
inline void ModulateAndWrite(const Span& sp, int i, __m256i flat, bool white, __m256i lo, __m256i hi) {
  __m256i diffLo = flat, diffHi = flat;
  if (kGouraud) Gouraud(sp, i, &diffLo, &diffHi);
  if (!white) {
    lo = Mul255(lo, diffLo);
    hi = Mul255(hi, diffHi);
  }
  Write<kBlend>(sp, i, lo, hi);
}

// Texels index and index + 1 of eight pixels, fetched as four 64-bit pairs twice and split into
// the left and right texels in pixel order.
inline void PairGather(const int* texels, __m256i index, __m256i* left, __m256i* right) {
  alignas(32) int at[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
  auto pair = [&](int k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + at[k])); };
  // Pairs of pixels k and k + 1 side by side: (l_k, r_k, l_k+1, r_k+1).
  __m128i p01 = _mm_unpacklo_epi64(pair(0), pair(1)), p23 = _mm_unpacklo_epi64(pair(2), pair(3));
  __m128i p45 = _mm_unpacklo_epi64(pair(4), pair(5)), p67 = _mm_unpacklo_epi64(pair(6), pair(7));
  __m256 lo = _mm256_castsi256_ps(_mm256_set_m128i(p45, p01)), hi = _mm256_castsi256_ps(_mm256_set_m128i(p67, p23));
  // Lane 0 holds pixels 0 .. 3, lane 1 pixels 4 .. 7.
  *left = _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, 0x88));
  *right = _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, 0xDD));
}

inline int Log2(int n) { return __builtin_ctz((unsigned)n); }

inline int FixedScalar(float v) {
  v *= 256.0f;
  v = v < -1073741824.0f ? -1073741824.0f : v > 1073741824.0f ? 1073741824.0f : v;
  return _mm_cvtss_si32(_mm_set_ss(v));
}

constexpr int kRowCapacity = kMaxTextureSize + 32;

// Spans that map texels one to one onto pixels (sprites and glyphs at whole coordinates: s steps
// by exactly one texel, t is fixed, both on texel centres, and no addressing is needed): the
// filter would return the texels themselves, so they are read straight from the row.
template <bool kGouraud, bool kBlend>
bool CopySpan(const Shading& sh, const Span& sp, __m256i flat) {
  if (sp.ds != 1.0f || sp.dt != 0.0f) return false;
  int s8 = FixedScalar(sp.s), t8 = FixedScalar(sp.t);
  int x = s8 >> 8, y = t8 >> 8;
  if ((s8 & 255) || (t8 & 255) || x < 0 || y < 0 || y >= sh.height || x + sp.count > sh.width) return false;
  const uint32_t* texels = sh.texels + (size_t)y * sh.width + x;
  const bool white = IsFlatWhite<kGouraud>(flat);
  for (int i = 0; i < sp.count; i += 8) {
    int left = sp.count - i;
    const int* from = reinterpret_cast<const int*>(texels + i);
    __m256i t = left >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from))
                          : _mm256_maskload_epi32(from, TailMask(left));
    ModulateAndWrite<kGouraud, kBlend>(sp, i, flat, white, Low(t), High(t));
  }
  return true;
}

// Texels first .. first + n - 1 of one texture row, folded by the addressing mode, into `out`
// (followed by two groups of zeros, which the filter's last loads may reach).
void UnfoldRow(const Shading& sh, const int* texRow, int first, int n, uint32_t* out) {
  const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int k = 0; k < n; k += 8) {
    __m256i index = Address(_mm256_add_epi32(_mm256_set1_epi32(first + k), laneIndex), sh.width, sh.addressU);
    // Runs of folded indices go forwards, or backwards in mirrored copies: both are plain loads.
    int start = _mm256_cvtsi256_si32(index);
    __m256i forward = _mm256_add_epi32(_mm256_set1_epi32(start), laneIndex);
    __m256i backward = _mm256_sub_epi32(_mm256_set1_epi32(start), laneIndex);
    __m256i a;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(index, forward)) == -1 && start + 8 <= sh.width) {
      a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texRow + start));
    } else if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(index, backward)) == -1 && start >= 7) {
      const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
      a = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(texRow + start - 7)), reverse);
    } else {
      a = _mm256_i32gather_epi32(texRow, index, 4);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + k), a);
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(out + ((n + 7) & ~7)), _mm256_setzero_si256());
  _mm256_store_si256(reinterpret_cast<__m256i*>(out + ((n + 7) & ~7) + 8), _mm256_setzero_si256());
}

// What filtering a row along a span takes, the same for every texture row: per group of eight
// pixels, where its window of texels starts in the folded row, which texel of the window each
// pixel takes, and the weights of the texels to the right spread over the channels. Made once for
// the span's start, step and length on a triangle.
struct RowPlan {
  uint64_t draw = 0;
  float s = 0, ds = 0;
  int count = 0;
  int first = 0;  // the span's leftmost texel
  int base[kMaxTextureSize / 8];
  __m256i select[kMaxTextureSize / 8], fxLo[kMaxTextureSize / 8], fxHi[kMaxTextureSize / 8];
};

void MakePlan(const Shading& sh, const Span& sp, int first, RowPlan* plan) {
  const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  for (int i = 0; i < sp.count; i += 8) {
    int left = sp.count - i;
    __m256 at = _mm256_add_ps(lanes, _mm256_set1_ps((float)i));
    __m256i s8 = Fixed8Near(_mm256_add_ps(_mm256_set1_ps(sp.s), _mm256_mul_ps(at, _mm256_set1_ps(sp.ds))));
    __m256i x0 = _mm256_sub_epi32(_mm256_srai_epi32(s8, 8), _mm256_set1_epi32(first));
    // The window starts at the group's leftmost texel: its first pixel, or its last when s falls.
    int base = sp.ds >= 0 ? _mm256_cvtsi256_si32(x0)
                          : (FixedScalar(sp.s + sp.ds * (float)(i + (left < 8 ? left - 1 : 7))) >> 8) - first;
    __m256i fx = _mm256_slli_epi32(_mm256_and_si256(s8, _mm256_set1_epi32(255)), 7);
    plan->base[i / 8] = base;
    plan->select[i / 8] = _mm256_sub_epi32(x0, _mm256_set1_epi32(base));
    plan->fxLo[i / 8] = SpreadLow(fx);
    plan->fxHi[i / 8] = SpreadHigh(fx);
  }
  plan->draw = sh.draw;
  plan->s = sp.s;
  plan->ds = sp.ds;
  plan->count = sp.count;
  plan->first = first;
}

// One texture row filtered horizontally at a span's pixels, as the span's rows and its
// neighbours on the same triangle share it: the triangle, the texture row and the span's start,
// step and length say what it holds.
struct FilteredRow {
  uint64_t draw = 0;
  int y = -1;
  float s = 0, ds = 0;
  int count = 0;
  alignas(32) uint32_t texels[kRowCapacity];
};

// Filters texture row y along the span into `row` (whole groups of eight; lanes past the span
// hold whatever the filter gives there). `texels` is how many the span reads.
void FilterRow(const Shading& sh, const Span& sp, const RowPlan& plan, int texels, int y, FilteredRow* row) {
  // Per thread (bands run in parallel), and off the stack: a frame this size would be probed page by
  // page on every call.
  alignas(32) static thread_local uint32_t unfolded[kRowCapacity];
  UnfoldRow(sh, reinterpret_cast<const int*>(sh.texels) + (size_t)y * sh.width, plan.first, texels, unfolded);
  for (int g = 0; g * 8 < sp.count; ++g) {
    const uint32_t* window = unfolded + plan.base[g];
    __m256i l = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(window)), plan.select[g]);
    __m256i r = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 1)), plan.select[g]);
    __m256i out = _mm256_packus_epi16(Lerp(Low(l), Low(r), plan.fxLo[g]), Lerp(High(l), High(r), plan.fxHi[g]));
    _mm256_store_si256(reinterpret_cast<__m256i*>(row->texels + g * 8), out);
  }
  row->draw = sh.draw;
  row->y = y;
  row->s = sp.s;
  row->ds = sp.ds;
  row->count = sp.count;
}

// Bilinear spans along which t is constant (axis-aligned quads) and s moves at most a texel per
// pixel: each of the two texture rows is filtered horizontally once (the next rows of the same
// triangle mostly read the same texture rows and reuse it), then the pixels lerp between the two.
// Returns false when the span does not qualify.
template <bool kGouraud, bool kBlend>
bool RowSpan(const Shading& sh, const Span& sp, __m256i flat) {
  const float end = sp.s + sp.ds * (float)sp.count;
  if (sp.dt != 0.0f || !(sp.ds >= -1.0f && sp.ds <= 1.0f) || sp.count > kMaxTextureSize ||
      !(std::fabs(sp.s) < kNear && std::fabs(end) < kNear))
    return false;
  int first = FixedScalar(sp.s) >> 8, last = FixedScalar(sp.s + sp.ds * (float)(sp.count - 1)) >> 8;
  if (first > last) std::swap(first, last);
  int texels = last - first + 2;  // each pixel also reads the texel to the right
  if (texels + 16 > kRowCapacity) return false;
  const int t8 = FixedScalar(sp.t);
  const int ya = d3d8impl::Address(t8 >> 8, sh.height, sh.addressV);
  const int yb = d3d8impl::Address((t8 >> 8) + 1, sh.height, sh.addressV);
  static thread_local FilteredRow kept[2];
  static thread_local RowPlan plan;
  auto holds = [&](const FilteredRow& row, int y) {
    return sh.draw != 0 && row.draw == sh.draw && row.y == y && row.s == sp.s && row.ds == sp.ds && row.count == sp.count;
  };
  auto planned = [&] {
    if (!(sh.draw != 0 && plan.draw == sh.draw && plan.s == sp.s && plan.ds == sp.ds && plan.count == sp.count))
      MakePlan(sh, sp, first, &plan);
    return std::cref(plan);
  };
  FilteredRow* top = holds(kept[0], ya) ? &kept[0] : holds(kept[1], ya) ? &kept[1] : nullptr;
  FilteredRow* bottom = holds(kept[0], yb) ? &kept[0] : holds(kept[1], yb) ? &kept[1] : nullptr;
  if (!top) {
    top = bottom == &kept[0] ? &kept[1] : &kept[0];
    FilterRow(sh, sp, planned(), texels, ya, top);
  }
  if (!bottom) {
    bottom = ya == yb ? top : top == &kept[0] ? &kept[1] : &kept[0];
    if (bottom != top) FilterRow(sh, sp, planned(), texels, yb, bottom);
  }
  const __m256i fy = _mm256_set1_epi16((short)((t8 & 255) << 7));
  const bool white = IsFlatWhite<kGouraud>(flat);
  for (int i = 0; i < sp.count; i += 8) {
    __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(top->texels + i));
    __m256i b = _mm256_load_si256(reinterpret_cast<const __m256i*>(bottom->texels + i));
    ModulateAndWrite<kGouraud, kBlend>(sp, i, flat, white, Lerp(Low(a), Low(b), fy), Lerp(High(a), High(b), fy));
  }
  return true;
}

// The lowest of eight lanes.
inline int LowestLane(__m256i v) {
  __m128i m = _mm_min_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  m = _mm_min_epi32(m, _mm_shuffle_epi32(m, 0x4E));
  m = _mm_min_epi32(m, _mm_shuffle_epi32(m, 0xB1));
  return _mm_cvtsi128_si32(m);
}

// Bilinear spans along which s is constant and the same on every row (a strip of one texture
// column stretched over a triangle: the game's rings): the column is filtered horizontally once for
// the texture's contents, s and addressing (every ring of a frame shares it), with the rows above and
// below it folded in as the V addressing gives them; then each pixel lerps between two of its texels,
// read from a window of sixteen of them where the group's rows lie that close together. Returns false
// when the span does not qualify.
template <bool kGouraud, bool kBlend>
bool ColumnSpan(const Shading& sh, const Span& sp, __m256i flat) {
  if (sp.ds != 0.0f || !(std::fabs(sp.s) < kNear)) return false;
  constexpr int kPad = 16;  // rows folded in above and below
  struct Column {
    uint64_t contents = 0;
    float s = 0;
    DWORD addressU = 0, addressV = 0;
    // Row y of the filtered column at texels[y + kPad], for y from -kPad to height + kPad - 1.
    alignas(32) uint32_t texels[kMaxTextureSize + 2 * kPad + 16];
  };
  static thread_local Column column;
  const int height = sh.height, shiftW = Log2(sh.width);
  const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  if (!(sh.contents != 0 && column.contents == sh.contents && column.s == sp.s && column.addressU == sh.addressU &&
        column.addressV == sh.addressV)) {
    const int s8 = FixedScalar(sp.s);
    const int xa = d3d8impl::Address(s8 >> 8, sh.width, sh.addressU);
    const int xb = d3d8impl::Address((s8 >> 8) + 1, sh.width, sh.addressU);
    const __m256i fx = _mm256_set1_epi16((short)((s8 & 255) << 7));
    const int* texels = reinterpret_cast<const int*>(sh.texels);
    for (int y = -kPad; y < height + kPad; y += 8) {
      __m256i rows = Address(_mm256_add_epi32(_mm256_set1_epi32(y), laneIndex), height, sh.addressV);
      __m256i at = _mm256_slli_epi32(rows, shiftW);
      __m256i a = _mm256_i32gather_epi32(texels, _mm256_add_epi32(at, _mm256_set1_epi32(xa)), 4);
      __m256i b = _mm256_i32gather_epi32(texels, _mm256_add_epi32(at, _mm256_set1_epi32(xb)), 4);
      __m256i out = _mm256_packus_epi16(Lerp(Low(a), Low(b), fx), Lerp(High(a), High(b), fx));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(column.texels + y + kPad), out);
    }
    column.contents = sh.contents;
    column.s = sp.s;
    column.addressU = sh.addressU;
    column.addressV = sh.addressV;
  }
  const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  const int* col = reinterpret_cast<const int*>(column.texels);
  // Rows whose texel and the next are both in the folded column.
  const __m256i lastFolded = _mm256_set1_epi32(height + 2 * kPad - 2);
  for (int i = 0; i < sp.count; i += 8) {
    __m256 at = _mm256_add_ps(lanes, _mm256_set1_ps((float)i));
    __m256i diffLo = flat, diffHi = flat;
    if (kGouraud) Gouraud(sp, i, &diffLo, &diffHi);
    __m256i t8 = Fixed8(_mm256_add_ps(_mm256_set1_ps(sp.t), _mm256_mul_ps(at, _mm256_set1_ps(sp.dt))));
    __m256i y0 = _mm256_srai_epi32(t8, 8);
    __m256i folded = _mm256_add_epi32(y0, _mm256_set1_epi32(kPad));
    const bool inside =
        _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(folded, lastFolded), lastFolded)) == -1;
    const int base = inside ? LowestLane(folded) : 0;
    const __m256i select = _mm256_sub_epi32(folded, _mm256_set1_epi32(base));
    __m256i a, b;
    if (inside && _mm256_movemask_epi8(_mm256_cmpgt_epi32(select, _mm256_set1_epi32(15))) == 0) {
      const __m256i upper = _mm256_cmpgt_epi32(select, _mm256_set1_epi32(7));
      auto window = [&](int from) {
        const __m256i* w = reinterpret_cast<const __m256i*>(col + from);
        return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(w), select),
                                  _mm256_permutevar8x32_epi32(_mm256_loadu_si256(w + 1), select), upper);
      };
      a = window(base);
      b = window(base + 1);
    } else {  // rows far apart or past the folded ones: gathered, folded here
      const int* rows = col + kPad;
      a = _mm256_i32gather_epi32(rows, Address(y0, height, sh.addressV), 4);
      b = _mm256_i32gather_epi32(rows, Address(_mm256_add_epi32(y0, _mm256_set1_epi32(1)), height, sh.addressV), 4);
    }
    __m256i fy = _mm256_slli_epi32(_mm256_and_si256(t8, _mm256_set1_epi32(255)), 7);
    __m256i texLo = Lerp(Low(a), Low(b), SpreadLow(fy)), texHi = Lerp(High(a), High(b), SpreadHigh(fy));
    Write<kBlend>(sp, i, Mul255(texLo, diffLo), Mul255(texHi, diffHi));
  }
  return true;
}

template <Tex kTex, bool kGouraud, bool kBlend>
void SpanAvx2(const Shading& sh, const Span& sp) {
  const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  const int* texels = reinterpret_cast<const int*>(sh.texels);
  const int shiftW = Log2(sh.width);
  const __m256i flat = kGouraud ? _mm256_setzero_si256() : Low(_mm256_set1_epi32((int)sp.flat));
  if (kTex == kBilinear && (CopySpan<kGouraud, kBlend>(sh, sp, flat) || RowSpan<kGouraud, kBlend>(sh, sp, flat) ||
                            ColumnSpan<kGouraud, kBlend>(sh, sp, flat)))
    return;
  for (int i = 0; i < sp.count; i += 8) {
    __m256 at = _mm256_add_ps(lanes, _mm256_set1_ps((float)i));
    __m256i diffLo = flat, diffHi = flat;
    if (kGouraud) Gouraud(sp, i, &diffLo, &diffHi);
    __m256i srcLo = diffLo, srcHi = diffHi;
    if (kTex != kNoTexture) {
      __m256i s8 = Fixed8(_mm256_add_ps(_mm256_set1_ps(sp.s), _mm256_mul_ps(at, _mm256_set1_ps(sp.ds))));
      __m256i t8 = Fixed8(_mm256_add_ps(_mm256_set1_ps(sp.t), _mm256_mul_ps(at, _mm256_set1_ps(sp.dt))));
      __m256i x0 = _mm256_srai_epi32(s8, 8), y0 = _mm256_srai_epi32(t8, 8);
      __m256i texLo, texHi;
      if (kTex == kPoint) {
        __m256i xa = Address(x0, sh.width, sh.addressU);
        __m256i ya = _mm256_slli_epi32(Address(y0, sh.height, sh.addressV), shiftW);
        __m256i t = _mm256_i32gather_epi32(texels, _mm256_add_epi32(ya, xa), 4);
        texLo = Low(t);
        texHi = High(t);
      } else {
        const __m256i one = _mm256_set1_epi32(1);
        __m256i t00, t01, t10, t11;
        // Inside the texture (both texels of each pair, on both rows), addressing changes nothing.
        const __m256i lastX = _mm256_set1_epi32(sh.width - 2), lastY = _mm256_set1_epi32(sh.height - 2);
        bool inside = sh.width >= 2 && sh.height >= 2 &&
                      _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(x0, lastX), lastX)) == -1 &&
                      _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(y0, lastY), lastY)) == -1;
        if (inside) {
          __m256i at00 = _mm256_add_epi32(_mm256_slli_epi32(y0, shiftW), x0);
          PairGather(texels, at00, &t00, &t01);
          PairGather(texels, _mm256_add_epi32(at00, _mm256_set1_epi32(sh.width)), &t10, &t11);
        } else {
          __m256i xa = Address(x0, sh.width, sh.addressU), xb = Address(_mm256_add_epi32(x0, one), sh.width, sh.addressU);
          __m256i ya = _mm256_slli_epi32(Address(y0, sh.height, sh.addressV), shiftW);
          __m256i yb = _mm256_slli_epi32(Address(_mm256_add_epi32(y0, one), sh.height, sh.addressV), shiftW);
          t00 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(ya, xa), 4);
          t01 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(ya, xb), 4);
          t10 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(yb, xa), 4);
          t11 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(yb, xb), 4);
        }
        const __m256i byte = _mm256_set1_epi32(255);
        __m256i fx = _mm256_slli_epi32(_mm256_and_si256(s8, byte), 7), fy = _mm256_slli_epi32(_mm256_and_si256(t8, byte), 7);
        __m256i fxLo = SpreadLow(fx), fxHi = SpreadHigh(fx), fyLo = SpreadLow(fy), fyHi = SpreadHigh(fy);
        texLo = Lerp(Lerp(Low(t00), Low(t01), fxLo), Lerp(Low(t10), Low(t11), fxLo), fyLo);
        texHi = Lerp(Lerp(High(t00), High(t01), fxHi), Lerp(High(t10), High(t11), fxHi), fyHi);
      }
      srcLo = Mul255(texLo, diffLo);
      srcHi = Mul255(texHi, diffHi);
    }
    Write<kBlend>(sp, i, srcLo, srcHi);
  }
}

template <Tex kTex, bool kGouraud>
SpanFunction ByBlend(bool blend) {
  return blend ? &SpanAvx2<kTex, kGouraud, true> : &SpanAvx2<kTex, kGouraud, false>;
}

template <Tex kTex>
SpanFunction ByGouraud(bool gouraud, bool blend) {
  return gouraud ? ByBlend<kTex, true>(blend) : ByBlend<kTex, false>(blend);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

}  // namespace

SpanFunction SelectSpanAvx2(const Shading& sh, bool gouraud, bool modulate, bool alphaBlend) {
  static const bool supported = __builtin_cpu_supports("avx2");
  bool pow2 = (sh.width & (sh.width - 1)) == 0 && (sh.height & (sh.height - 1)) == 0;
  if (!supported || !SimdAllowed() || !modulate || (sh.blend && !alphaBlend) || (sh.texels && !pow2)) return nullptr;
  if (!sh.texels) return ByGouraud<kNoTexture>(gouraud, sh.blend);
  if (sh.bilinear) return ByGouraud<kBilinear>(gouraud, sh.blend);
  return ByGouraud<kPoint>(gouraud, sh.blend);
}

}  // namespace plat::d3d8impl
