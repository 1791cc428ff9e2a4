// The scanlines: random bands rebuilt 30 times a second, and the beat rings that shrink in one second.
#include "scanlines.h"

#include <cmath>

#include "rings.h"

namespace {

constexpr float kPi = 3.14159274f;  // pi as a float

}  // namespace

void cScanlines::Reset() {
  RebuildBands();
  rebuildClock = 0.0f;
  for (sBeatRing& r : rings) r.t = 0.0f;  // the widths stay as they are
  power = 0.0f;
}

void cScanlines::RebuildBands() {
  // Two draws per band, height then gap; the first band starts at the top, none starts at 460 or below.
  float y = 0.0f;
  bandCount = 0;
  while (bandCount < kMaxBands) {
    sScanBand& band = bands[bandCount];
    band.y = y;
    band.height = vq::RandomRange(1.0f, 24.0f);
    const float gap = vq::RandomRange(1.0f, 24.0f);
    y = gap + band.height + y;
    ++bandCount;
    if (y >= 460.0f) break;
  }
}

void cScanlines::Update(float dt, float power_) {
  power = power_;
  // At most one rebuild a frame, so after a long frame the surplus is used up over the next ones.
  rebuildClock += 30.0f * dt;
  if (rebuildClock > 1.0f) {
    rebuildClock -= 1.0f;
    RebuildBands();
  }
  for (sBeatRing& r : rings) {
    if (r.t > 0.0f) r.t -= dt;
  }
}

void cScanlines::AddBeatRing(float width) {
  for (sBeatRing& r : rings) {
    if (r.t <= 0.0f) {
      r.t = 1.0f;
      r.width = width;
      return;
    }
  }
}

void cScanlines::Draw(vq::iLayer* layer) {
  DrawRings(layer, power);
  DrawBands(layer, power);
}

void cScanlines::DrawRings(vq::iLayer* layer, float power_) {
  if (!(power_ > 0.5f)) return;
  const float k = 2.0f * (power_ - 0.5f);
  for (const sBeatRing& r : rings) {
    if (!(r.t > 0.0f)) continue;
    const float inner = 240.0f * r.t;
    vq::sColor innerColour = 0xFF000000u;
    innerColour.MulAlpha(std::sin(kPi * r.t) * k);
    DrawRing(layer, vq::vec2(320.0f, 200.0f), inner, inner + r.width, innerColour, 0x00000000u, 70, 0.0f);
  }
}

void cScanlines::DrawBands(vq::iLayer* layer, float power_) {
  // Still written at power 0, with alpha 0.
  const float a = power_ < 0.3f ? power_ : 0.3f;
  vq::sColor colour = 0x33FFFFFFu;
  colour.MulAlpha(a);
  vq::cLayer* l = static_cast<vq::cLayer*>(layer);
  for (int i = 0; i < bandCount; ++i) {
    const sScanBand& b = bands[i];
    l->AddRect(vq::rect(0.0f, b.y, 640.0f, b.y + b.height), colour, vq::rect::Unit);
  }
}
