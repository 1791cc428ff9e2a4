// Value types: the two float-to-integer conversions over their ranges, colour round trips, alpha
// arithmetic, interpolation, vectors and the vertex layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "vq/vq.h"

using namespace vq;

TEST(FloatToByte, Table) {
  const struct {
    float in;
    int out;
  } cases[] = {{0.0f, 0},        {-0.2f, 0},  {0.0039f, 0}, {1.0f / 256.0f, 1}, {0.5f, 128}, {0.99f, 253},
               {1.0f, 255},      {1.7f, 255}, {0.25f, 64},  {1.0f / 255.0f, 1}, {-1e30f, 0}, {1e30f, 255},
               {std::numeric_limits<float>::denorm_min(), 0}};
  for (const auto& c : cases) EXPECT_EQ(FloatToByte(c.in), c.out) << c.in;
}

TEST(FloatToByte, IsFloorOfTimes256OnEveryStepOfTheUnitRange) {
  // Every multiple of 2^-23 in [0, 1): 1 + x is exact there, so the byte is floor(256 x).
  for (u32 k = 0; k < (1u << 23); ++k) {
    const float x = static_cast<float>(k) / 8388608.0f;
    // With x = k / 2^23, 256 x is k / 2^15, so the shift is the exact floor: k = 32767 still gives
    // 0 and k = 32768, which is 1/256, gives 1. ASSERT stops at the first mismatch instead of
    // reporting millions.
    ASSERT_EQ(FloatToByte(x), static_cast<int>(k >> 15)) << k;
  }
  // Just below 1 but rounding 1 + x up to 2 saturates.
  EXPECT_EQ(FloatToByte(std::nextafter(1.0f, 0.0f)), 255);
}

TEST(FastRound, Table) {
  const struct {
    float in;
    i32 out;
  } cases[] = {{0.5f, 0},  {1.5f, 2},   {2.5f, 2},         {-0.5f, 0},        {-1.5f, -2},
               {-2.5f, -2}, {0.49f, 0}, {127.5f, 128},     {178.5f, 178},     {-0.0f, 0},
               {4194304.0f, 4194304},   {-4194304.0f, -4194304}, {4194303.5f, 4194304}, {3.4999998f, 3}};
  for (const auto& c : cases) EXPECT_EQ(FastRound(c.in), c.out) << c.in;
}

TEST(FastRound, MatchesNearbyIntOverTheWholeExactRange) {
  // Every integer and half-integer in [-2^22, 2^22], plus the quarter points of a dense middle part.
  for (i32 n = -4194304; n <= 4194304; ++n) {
    const float whole = static_cast<float>(n);
    ASSERT_EQ(FastRound(whole), n);
    // The last n is the upper end of the range itself, so its half step, 4194304.5, would lie
    // outside it. The halves below are exactly representable in a float, and nearbyint settles
    // them to even in the default rounding mode.
    if (n < 4194304) {
      const float half = whole + 0.5f;
      ASSERT_EQ(FastRound(half), static_cast<i32>(std::nearbyint(half))) << half;
    }
  }
  // Multiplying by 0.25 is exact, so this covers -100000 to 100000 in quarter steps and adds the
  // points that are not ties, such as 0.25 and 0.75.
  for (i32 q = -400000; q <= 400000; ++q) {
    const float x = static_cast<float>(q) * 0.25f;
    ASSERT_EQ(FastRound(x), static_cast<i32>(std::nearbyint(x))) << x;
  }
}

TEST(Colour, EveryByteOfEveryChannelRoundTrips) {
  for (u32 b = 0; b < 256; ++b) {
    for (int shift = 0; shift < 32; shift += 8) {
      const sColor c(b << shift);
      ASSERT_EQ(sColorF(c).ToColor().argb, c.argb) << std::hex << c.argb;
      // The XOR changes only the byte at this shift, and as b runs through 256 values so does that
      // byte. The other three stay non-zero, which shows a channel leaking into its neighbour that
      // the zero background above could hide.
      const sColor mixed(0x5A3C96E1u ^ (b << shift));
      ASSERT_EQ(sColorF(mixed).ToColor().argb, mixed.argb) << std::hex << mixed.argb;
    }
  }
}

TEST(Colour, SampledColoursRoundTrip) {
  // A stride coprime to 2^32 walks colours with all four bytes varying together.
  u32 v = 0;
  // The step is odd, so v does not repeat before 2^32 additions, and the unsigned overflow simply
  // wraps. The 2^22 samples are one in 1024 of all packed colours.
  for (int i = 0; i < 1 << 22; ++i, v += 0x9E3779B1u) ASSERT_EQ(sColorF(sColor(v)).ToColor().argb, v);
}

TEST(Colour, FloatColourFromPacked) {
  const sColorF f(sColor(0x80FF0000u));
  // The comparison is exact, so the expected value repeats the steps: multiply in double, then
  // narrow to float. For 255 the product falls just short of 1, and narrowing brings it to exactly
  // 1.0f.
  EXPECT_EQ(f.a, static_cast<float>(128 * 0.00392156862745));
  EXPECT_EQ(f.r, 1.0f);
  EXPECT_EQ(f.g, 0.0f);
  EXPECT_EQ(f.b, 0.0f);
}

TEST(Colour, SetAlphaAndMulAlpha) {
  // The alpha byte is 255 times the factor, rounded with ties to even: 0.5 gives 127.5 and so
  // 0x80, 0.7 gives 178.5 and so 0xB2. Nothing clamps it: 1.2 gives 306, of which the low byte 50,
  // 0x32, remains. The colour bytes stay as they were.
  const struct {
    u32 in;
    float a;
    u32 out;
  } set[] = {{0x00FFFFFFu, 0.3f, 0x4CFFFFFFu}, {0x00FFFFFFu, 1.0f, 0xFFFFFFFFu}, {0x00FFFFFFu, 1.2f, 0x32FFFFFFu},
             {0x12345678u, 0.5f, 0x80345678u}, {0x12345678u, 0.7f, 0xB2345678u}, {0xFF345678u, 0.0f, 0x00345678u}};
  for (const auto& c : set) {
    sColor colour(c.in);
    EXPECT_EQ(colour.SetAlpha(c.a).argb, c.out) << c.a;
  }
  // Here the present alpha is scaled: 0xFF by 0.5 is 127.5 and becomes 0x80, and 0x80 by 0.5 is
  // 64, 0x40. A factor of 1 must leave the byte unchanged.
  const struct {
    u32 in;
    float f;
    u32 out;
  } mul[] = {{0xFF000000u, 0.5f, 0x80000000u}, {0x80000000u, 0.5f, 0x40000000u}, {0xFF00FF00u, 0.7f, 0xB200FF00u},
             {0x40ABCDEFu, 1.0f, 0x40ABCDEFu}};
  for (const auto& c : mul) {
    sColor colour(c.in);
    EXPECT_EQ(colour.MulAlpha(c.f).argb, c.out) << c.f;
  }
}

TEST(Colour, ArithmeticAndLerp) {
  const sColorF black(sColor(0xFF000000u));
  const sColorF white(sColor(0xFFFFFFFFu));
  EXPECT_EQ(Lerp(0.5f, black, white).ToColor().argb, 0xFF808080u);
  // The arguments are in the order a, r, g, b. Green runs from -1 to 3, so a factor of 2 gives -1
  // + 2 * 4 = 7, and values outside 0 to 1 survive until the colour is packed.
  const sColorF a(0.25f, 0.5f, -1.0f, 2.0f);
  const sColorF b(1.0f, 0.0f, 3.0f, 2.0f);
  const sColorF at0 = Lerp(0.0f, a, b);
  EXPECT_EQ(std::memcmp(&at0, &a, sizeof a), 0);
  const sColorF at1 = Lerp(1.0f, a, b);
  EXPECT_FLOAT_EQ(at1.a, 1.0f);
  EXPECT_FLOAT_EQ(at1.g, 3.0f);
  const sColorF beyond = Lerp(2.0f, a, b);  // not clamped
  EXPECT_FLOAT_EQ(beyond.g, 7.0f);
  const sColorF sum = a + b;
  const sColorF diff = a - b;
  const sColorF scaled = 2.0f * a;
  const sColorF scaledMember = a * 2.0f;
  EXPECT_EQ(sum.a, 1.25f);
  EXPECT_EQ(diff.g, -4.0f);
  EXPECT_EQ(scaled.b, 4.0f);
  EXPECT_EQ(std::memcmp(&scaled, &scaledMember, sizeof scaled), 0);
}

TEST(Vec2, LengthNormalizeAndEquality) {
  EXPECT_EQ(vec2(3, 4).Length(), 5.0f);
  vec2 v(3, 4);
  vec2& same = v.Normalize();
  EXPECT_EQ(&same, &v);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  vec2 zero(0, 0);
  zero.Normalize();  // stays zero instead of becoming NaN
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.y, 0.0f);
  // Equality compares the components as floats, not their bytes: 0 and -0 are equal, and a NaN
  // makes a vector unequal even to itself, with != still the opposite of ==.
  EXPECT_TRUE(vec2(0, 0) == vec2(-0.0f, 0));
  const vec2 nan(std::nanf(""), 1.0f);
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_EQ(vec2::Zero, vec2(0, 0));
  EXPECT_EQ(vec2::One, vec2(1, 1));
  EXPECT_EQ(rect::Unit.x1, 1.0f);
  EXPECT_EQ(rect::Unit.y1, 1.0f);
  EXPECT_EQ(rect::Unit.x0, 0.0f);
}

TEST(Vec2, RotateTurnsInPlaceCounterClockwiseInMathsAxes) {
  struct {
    vec2 v;
    float angle;
    vec2 expected;
  } const cases[] = {
      {{1, 0}, 1.57079637f, {0, 1}},  // a quarter turn takes +x onto +y
      {{0, 1}, 1.57079637f, {-1, 0}},
      {{2, 0}, 3.14159265f, {-2, 0}},
      {{3, 4}, 0.0f, {3, 4}},
      {{1, 1}, -0.78539819f, {1.41421354f, 0}},
  };
  for (const auto& c : cases) {
    vec2 v = c.v;
    vec2& same = v.Rotate(c.angle);
    EXPECT_EQ(&same, &v);
    // The angles are floats near a fraction of pi, so a component that should be 0 comes out as a
    // tiny remainder. Hence the tolerance here.
    EXPECT_NEAR(v.x, c.expected.x, 1e-6f) << c.angle;
    EXPECT_NEAR(v.y, c.expected.y, 1e-6f) << c.angle;
  }
  // The new x must not feed the new y.
  vec2 w(3, 4);
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  // For (3, 4) and 0.5 the result is about (0.715, 4.949). Using the new x for y would give about
  // 3.853 instead.
  w.Rotate(0.5f);
  EXPECT_EQ(w.x, 3 * c - 4 * s);
  EXPECT_EQ(w.y, 4 * c + 3 * s);
}

TEST(Vertex, LayoutAndSpriteDefaults) {
  const sVertex v(vec2(10, 20), vec2(0.5f, 1.0f), sColor(0xFF00FF00u));
  // The 24 bytes are three floats of position with z = 0, four bytes of colour at offset 12 and
  // two floats of texture coordinates at 16. The colour is compared as stored in little-endian
  // order, blue first.
  unsigned char bytes[24];
  std::memcpy(bytes, &v, sizeof bytes);
  const float floats[] = {10.0f, 20.0f, 0.0f};
  EXPECT_EQ(std::memcmp(bytes, floats, 12), 0);
  const unsigned char colour[] = {0x00, 0xFF, 0x00, 0xFF};
  EXPECT_EQ(std::memcmp(bytes + 12, colour, 4), 0);
  const float uv[] = {0.5f, 1.0f};
  EXPECT_EQ(std::memcmp(bytes + 16, uv, 8), 0);

  const sSprite s;
  EXPECT_EQ(s.colour.argb, 0xFFFFFFFFu);
  EXPECT_EQ(s.alpha, 1.0f);
  EXPECT_EQ(s.frame.x0 + s.frame.y0 + s.frame.x1 + s.frame.y1, 0.0f);
  EXPECT_EQ(s.pivot, vec2::Zero);
  // The second vector is the far corner of the frame, not its size: y1 is 8 as passed, not 16 + 8.
  const sSprite t(vec2(32, 16), vec2(64, 8), vec2(4, 2), sColor(0x80FFFFFFu));
  EXPECT_EQ(t.frame.x0, 32.0f);
  EXPECT_EQ(t.frame.y1, 8.0f);
  EXPECT_EQ(t.alpha, 1.0f);
  EXPECT_EQ(t.pivot, vec2(4, 2));
}
