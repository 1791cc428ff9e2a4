// Value types: vectors, colours and the two float-to-integer conversions every colour, volume and
// score goes through. The conversions are exact bit tricks on single-precision floats, so nothing
// here may be contracted or reassociated.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "vq/vq.h"

// Every float operation here must round to single precision at once, never through wider registers.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in float");

namespace vq {

const vec2 vec2::Zero(0.0f, 0.0f);
const vec2 vec2::One(1.0f, 1.0f);
const rect rect::Unit(0.0f, 0.0f, 1.0f, 1.0f);

float vec2::Length() const {
  const float sum = x * x + y * y;
  return std::sqrt(sum);
}

vec2& vec2::Normalize() {
  const float length = Length();
  // A zero vector stays zero rather than turning into NaNs.
  if (length == 0.0f) return *this;
  const float f = 1.0f / length;
  x *= f;
  y *= f;
  return *this;
}

vec2& vec2::Rotate(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float nx = x * c - y * s;
  const float ny = y * c + x * s;
  x = nx;
  y = ny;
  return *this;
}

i32 FastRound(float x) {
  // Adding 1.5 * 2^23 pushes the fraction out of the mantissa: the addition itself rounds to the
  // nearest integer (ties to even), which then sits in the low mantissa bits.
  const float s = 12582912.0f + x;
  u32 bits;
  std::memcpy(&bits, &s, sizeof bits);
  return static_cast<i32>(bits - 0x4B400000u);
}

u8 FloatToByte(const float& x) {
  // 1 + x lies in [1, 2) for x in [0, 1): its top eight fraction bits are floor(256 * x).
  const float y = 1.0f + x;
  if (y >= 2.0f) return 255;
  if (y <= 1.0f) return 0;
  u32 bits;
  std::memcpy(&bits, &y, sizeof bits);
  return static_cast<u8>((bits >> 15) & 0xFFu);
}

sColor& sColor::SetAlpha(float a) {
  const float scaled = a * 255.0f;
  const u32 alpha = static_cast<u32>(FastRound(scaled)) & 0xFFu;
  argb = (argb & 0x00FFFFFFu) | (alpha << 24);
  return *this;
}

sColor& sColor::MulAlpha(float f) {
  const float scaled = static_cast<float>(argb >> 24) * f;
  const u32 alpha = static_cast<u32>(FastRound(scaled)) & 0xFFu;
  argb = (argb & 0x00FFFFFFu) | (alpha << 24);
  return *this;
}

namespace {

// Just below 1/255, so that ToColor's scale of 256 brings every byte back.
const double kByteToUnit = 0.00392156862745;

float ByteToUnit(u32 byte) { return static_cast<float>(static_cast<double>(byte) * kByteToUnit); }

}  // namespace

sColorF::sColorF(sColor c)
    : a(ByteToUnit((c.argb >> 24) & 0xFFu)),
      r(ByteToUnit((c.argb >> 16) & 0xFFu)),
      g(ByteToUnit((c.argb >> 8) & 0xFFu)),
      b(ByteToUnit(c.argb & 0xFFu)) {}

sColor sColorF::ToColor() const {
  return sColor((static_cast<u32>(FloatToByte(a)) << 24) | (static_cast<u32>(FloatToByte(r)) << 16) |
                (static_cast<u32>(FloatToByte(g)) << 8) | static_cast<u32>(FloatToByte(b)));
}

sColorF sColorF::operator+(const sColorF& o) const { return sColorF(a + o.a, r + o.r, g + o.g, b + o.b); }

sColorF sColorF::operator-(const sColorF& o) const { return sColorF(a - o.a, r - o.r, g - o.g, b - o.b); }

sColorF sColorF::operator*(float s) const { return sColorF(a * s, r * s, g * s, b * s); }

sColorF operator*(float s, const sColorF& c) { return c * s; }

sColorF Lerp(float t, const sColorF& a, const sColorF& b) { return ((b - a) * t) + a; }

}  // namespace vq
