// The fragment stage: sampling (point or bilinear), the stage-0 colour and alpha operations and
// blending, as portable span routines specialised per state so the common cases run without
// branches; SelectSpan prefers the vector routines of fragment_avx2.cpp where they apply.
// Arithmetic is exact at 0 and 255: an opaque texel times opaque white is that texel, and a fully
// transparent source leaves the target as it was.
#include <emmintrin.h>

#include <algorithm>

#include "d3d8/pipeline.h"

namespace plat::d3d8impl {
namespace {

// The values of these three enums serve as template arguments of SpanOf, so each combination
// becomes its own routine in which the tests on them are constants.
enum Tex { kNoTexture, kPoint, kBilinear };
enum BlendKind { kBlendOff, kBlendAlpha, kBlendGeneric };
enum CombineKind { kModulate, kCombineGeneric };

// Texel coordinate in 24.8 fixed point, rounded to nearest; clamped so that absurd minification
// cannot overflow.
inline int32_t Fixed8(float v) {
  // The limits are plus and minus 2^30, which fit an int32_t with room for the neighbour texel
  // that Bilinear adds. For example, 1.5 becomes 384: texel 1, fraction 128.
  v *= 256.0f;
  v = std::min(std::max(v, -1073741824.0f), 1073741824.0f);
  return _mm_cvtss_si32(_mm_set_ss(v));
}

// Lerps the two channel pairs held in the 0x00FF00FF lanes of a and b by f / 256.
inline uint32_t LerpPairs(uint32_t a, uint32_t b, uint32_t f) {
  // A channel reaches at most 255 * 256 + 128 = 65408, so the low lane cannot carry into the high
  // one. With f at 0 the result is a itself.
  return ((a * (256 - f) + b * f + 0x00800080u) >> 8) & 0x00FF00FFu;
}

inline uint32_t Bilinear(const Shading& sh, float s, float t) {
  int32_t s8 = Fixed8(s), t8 = Fixed8(t);
  // The shift rounds down and the mask keeps the fraction positive, so coordinates left of zero
  // work too: -0.25 is -64, which gives texel -1 with weight 192.
  int x0 = s8 >> 8, y0 = t8 >> 8;
  uint32_t fx = (uint32_t)s8 & 255, fy = (uint32_t)t8 & 255;
  // Both neighbours are addressed separately, because x0 + 1 can pass the edge when x0 does not.
  int xa = Address(x0, sh.width, sh.addressU), xb = Address(x0 + 1, sh.width, sh.addressU);
  int ya = Address(y0, sh.height, sh.addressV), yb = Address(y0 + 1, sh.height, sh.addressV);
  const uint32_t* rowA = sh.texels + (size_t)ya * sh.width;
  const uint32_t* rowB = sh.texels + (size_t)yb * sh.width;
  uint32_t t00 = rowA[xa], t01 = rowA[xb], t10 = rowB[xa], t11 = rowB[xb];
  // Rows are filtered across first, then down. Each lerp rounds, so the order can affect the low
  // bit, and the AVX2 routines keep the same one.
  uint32_t topRB = LerpPairs(t00 & 0xFF00FF, t01 & 0xFF00FF, fx);
  uint32_t topAG = LerpPairs((t00 >> 8) & 0xFF00FF, (t01 >> 8) & 0xFF00FF, fx);
  uint32_t botRB = LerpPairs(t10 & 0xFF00FF, t11 & 0xFF00FF, fx);
  uint32_t botAG = LerpPairs((t10 >> 8) & 0xFF00FF, (t11 >> 8) & 0xFF00FF, fx);
  return LerpPairs(topRB, botRB, fy) | (LerpPairs(topAG, botAG, fy) << 8);
}

// The coordinate is rounded to 1/256 before the fraction is dropped, so 2.999 becomes 768 and
// picks texel 3, not 2.
inline uint32_t Point(const Shading& sh, float s, float t) {
  int x = Address(Fixed8(s) >> 8, sh.width, sh.addressU);
  int y = Address(Fixed8(t) >> 8, sh.height, sh.addressV);
  return sh.texels[(size_t)y * sh.width + x];
}

inline uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

inline uint32_t Modulate(uint32_t a, uint32_t b) {
  return (Mul255(Channel(a, 24), Channel(b, 24)) << 24) | (Mul255(Channel(a, 16), Channel(b, 16)) << 16) |
         (Mul255(Channel(a, 8), Channel(b, 8)) << 8) | Mul255(Channel(a, 0), Channel(b, 0));
}

inline uint32_t Operation(DWORD op, uint32_t a1, uint32_t a2) {
  switch (op) {
    case D3DTOP_SELECTARG1:
      return a1;
    case D3DTOP_SELECTARG2:
      return a2;
    case D3DTOP_ADD:
      // The sum saturates: 200 + 100 gives 255 and cannot spill into the next channel.
      return std::min<uint32_t>(a1 + a2, 255);
    // D3DTOP_MODULATE lands here, as does any operation not listed above.
    default:
      return Mul255(a1, a2);
  }
}

// Stage 0 with its arguments: diffuse and current are the vertex colour, texture the sample. A
// disabled colour operation turns the stage off: the vertex colour passes.
inline uint32_t Combine(const Shading& sh, uint32_t diffuse, uint32_t texel) {
  if (sh.colorOp == D3DTOP_DISABLE) return diffuse;
  // Only the low four bits choose the source; flags above them are ignored.
  auto arg = [&](DWORD which) { return (which & 0xF) == D3DTA_TEXTURE ? texel : diffuse; };
  uint32_t c1 = arg(sh.colorArg1), c2 = arg(sh.colorArg2), a1 = arg(sh.alphaArg1), a2 = arg(sh.alphaArg2);
  uint32_t out = 0;
  // Stops before bit 24, since alpha has its own operation and arguments.
  for (int shift = 0; shift < 24; shift += 8)
    out |= Operation(sh.colorOp, Channel(c1, shift), Channel(c2, shift)) << shift;
  DWORD alphaOp = sh.alphaOp == D3DTOP_DISABLE ? D3DTOP_SELECTARG1 : sh.alphaOp;
  uint32_t alpha = sh.alphaOp == D3DTOP_DISABLE ? Channel(diffuse, 24)
                                                : Operation(alphaOp, Channel(a1, 24), Channel(a2, 24));
  return out | (alpha << 24);
}

inline uint32_t Factor(DWORD factor, uint32_t src, int shift) {
  switch (factor) {
    case D3DBLEND_ZERO:
      return 0;
    case D3DBLEND_SRCCOLOR:
      return Channel(src, shift);
    case D3DBLEND_INVSRCCOLOR:
      return 255 - Channel(src, shift);
    case D3DBLEND_SRCALPHA:
      // The alpha factors are the same for all four channels, while the colour factors follow the
      // channel in shift.
      return Channel(src, 24);
    case D3DBLEND_INVSRCALPHA:
      return 255 - Channel(src, 24);
    default:
      return 255;
  }
}

inline uint32_t BlendGeneric(const Shading& sh, uint32_t src, uint32_t dst) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Signed, because the subtracting operations can go below zero before the clamp.
    int s = (int)Channel(src, shift), d = (int)Channel(dst, shift);
    int fs = (int)Mul255((uint32_t)s, Factor(sh.srcBlend, src, shift));
    int fd = (int)Mul255((uint32_t)d, Factor(sh.dstBlend, src, shift));
    int v;
    switch (sh.blendOp) {
      case D3DBLENDOP_SUBTRACT:
        v = fs - fd;
        break;
      case D3DBLENDOP_REVSUBTRACT:
        v = fd - fs;
        break;
      case D3DBLENDOP_MIN:
        // Minimum and maximum compare the unweighted colours; the blend factors play no part.
        v = std::min(s, d);
        break;
      case D3DBLENDOP_MAX:
        v = std::max(s, d);
        break;
      default:
        v = fs + fd;
    }
    // Clamping must come before the shift: 40 - 100 would otherwise set bits in the higher
    // channels. Sums above 255 are cut as well.
    out |= (uint32_t)std::min(std::max(v, 0), 255) << shift;
  }
  return out;
}

// Source over destination by source alpha, with one rounding: (s a + d (255 - a)) / 255.
inline uint32_t BlendAlpha(uint32_t src, uint32_t dst) {
  uint32_t a = src >> 24, ia = 255 - a;
  // The weights add up to 255, so a lane holds at most 65025 + 128 and, after the correction
  // below, 65407: no carry between lanes.
  uint32_t rb = (src & 0xFF00FF) * a + (dst & 0xFF00FF) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  // Alpha is blended by the same weights as colour: source alpha 128 over 255 gives (128 * 128 +
  // 255 * 127) / 255, rounded to 191.
  uint32_t ag = ((src >> 8) & 0xFF00FF) * a + ((dst >> 8) & 0xFF00FF) * ia + 0x00800080u;
  ag = ((ag + ((ag >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  return rb | (ag << 8);
}

inline uint32_t Diffuse(const Span& sp, int i) {
  int32_t c[4];
  // Computed from the span's start, not stepped from pixel to pixel, so a pixel's colour depends
  // only on its index, as in the eight-lane version.
  for (int k = 0; k < 4; ++k) c[k] = sp.c[k] + sp.dc[k] * i;
  return FlatColor(c);
}

// The kModulate form never reads the stage's operations or arguments, so it is valid only for
// states that pass the modulate test in SelectSpan.
template <Tex kTex, bool kGouraud, BlendKind kBlend, CombineKind kCombine>
void SpanOf(const Shading& sh, const Span& sp) {
  uint32_t diffuse = sp.flat;
  uint32_t* dst = sp.dst;
  for (int i = 0; i < sp.count; ++i) {
    if (kGouraud) diffuse = Diffuse(sp, i);
    // Without a texture the sample is opaque white, so a generic stage that multiplies by it keeps
    // the vertex colour.
    uint32_t texel = 0xFFFFFFFFu;
    // Multiplying by i keeps rounding errors from building up along the span and matches how the
    // AVX2 lanes are computed.
    if (kTex == kBilinear) texel = Bilinear(sh, sp.s + sp.ds * (float)i, sp.t + sp.dt * (float)i);
    if (kTex == kPoint) texel = Point(sh, sp.s + sp.ds * (float)i, sp.t + sp.dt * (float)i);
    uint32_t src = kCombine == kModulate ? (kTex == kNoTexture ? diffuse : Modulate(diffuse, texel))
                                         : Combine(sh, diffuse, texel);
    if (kBlend == kBlendOff) dst[i] = src;
    if (kBlend == kBlendAlpha) dst[i] = BlendAlpha(src, dst[i]);
    if (kBlend == kBlendGeneric) dst[i] = BlendGeneric(sh, src, dst[i]);
  }
}

// ByCombine, ByBlend and ByGouraud each turn one run-time choice into a template argument, ending
// in a pointer to the matching SpanOf.
template <Tex kTex, bool kGouraud, BlendKind kBlend>
SpanFunction ByCombine(CombineKind combine) {
  return combine == kModulate ? &SpanOf<kTex, kGouraud, kBlend, kModulate> : &SpanOf<kTex, kGouraud, kBlend, kCombineGeneric>;
}

template <Tex kTex, bool kGouraud>
SpanFunction ByBlend(BlendKind blend, CombineKind combine) {
  switch (blend) {
    case kBlendOff:
      return ByCombine<kTex, kGouraud, kBlendOff>(combine);
    case kBlendAlpha:
      return ByCombine<kTex, kGouraud, kBlendAlpha>(combine);
    default:
      return ByCombine<kTex, kGouraud, kBlendGeneric>(combine);
  }
}

template <Tex kTex>
SpanFunction ByGouraud(bool gouraud, BlendKind blend, CombineKind combine) {
  return gouraud ? ByBlend<kTex, true>(blend, combine) : ByBlend<kTex, false>(blend, combine);
}

}  // namespace

SpanFunction SelectSpan(const Shading& sh, bool gouraud) {
  // Only this exact trio has the single-rounding routine; any other enabled blend reads its
  // factors and operation per pixel.
  BlendKind blend = !sh.blend ? kBlendOff
                    : (sh.blendOp == D3DBLENDOP_ADD && sh.srcBlend == D3DBLEND_SRCALPHA &&
                       sh.dstBlend == D3DBLEND_INVSRCALPHA)
                        ? kBlendAlpha
                        : kBlendGeneric;
  auto isArg = [](DWORD arg, DWORD want) { return (arg & 0xF) == want; };
  // Colour and alpha must each multiply the texture by the vertex colour, in either order. Texture
  // times texture, or two vertex arguments, goes to Combine.
  bool modulate = sh.colorOp == D3DTOP_MODULATE && sh.alphaOp == D3DTOP_MODULATE &&
                  ((isArg(sh.colorArg1, D3DTA_TEXTURE) && !isArg(sh.colorArg2, D3DTA_TEXTURE)) ||
                   (isArg(sh.colorArg2, D3DTA_TEXTURE) && !isArg(sh.colorArg1, D3DTA_TEXTURE))) &&
                  ((isArg(sh.alphaArg1, D3DTA_TEXTURE) && !isArg(sh.alphaArg2, D3DTA_TEXTURE)) ||
                   (isArg(sh.alphaArg2, D3DTA_TEXTURE) && !isArg(sh.alphaArg1, D3DTA_TEXTURE)));
  CombineKind combine = modulate ? kModulate : kCombineGeneric;
  // Returns null for states or machines the vector routines do not cover. A generic blend arrives
  // as false while sh.blend is set, which makes it decline.
  if (SpanFunction fast = SelectSpanAvx2(sh, gouraud, modulate, blend == kBlendAlpha)) return fast;
  // Tested before the filter, since both samplers read through texels.
  if (!sh.texels) return ByGouraud<kNoTexture>(gouraud, blend, combine);
  if (sh.bilinear) return ByGouraud<kBilinear>(gouraud, blend, combine);
  return ByGouraud<kPoint>(gouraud, blend, combine);
}

}  // namespace plat::d3d8impl
