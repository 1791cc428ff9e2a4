// Shock rings and the ring writer: the annulus geometry, and the pool's growth, fade and release.
#include "rings.h"

#include <cmath>

void DrawRing(vq::iLayer* layer, const vq::vec2& centre, float innerRadius, float outerRadius,
              vq::sColor innerColour, vq::sColor outerColour, int segments, float v) {
  if (segments < 1) return;
  const int vertexCount = 2 * segments + 2;
  const int indexCount = 6 * (segments + 1);
  // A ring that does not fit whole is left out rather than run past the staging arrays.
  vq::cLayer* l = static_cast<vq::cLayer*>(layer);
  if (!l->HasRoom(vertexCount, indexCount)) return;

  const vq::vec2 innerUV(0.5f, v);
  const vq::vec2 outerUV(0.5f, 1.0f - v);
  const vq::u16 c0 = layer->opVertexCount;
  vq::cOp* op = layer->currentOp;
  const float n = static_cast<float>(segments);
  for (int i = 0; i <= segments; ++i) {
    // 6.28 rather than 2 pi: the last quad closes the ring across a thin sliver.
    const float angle = static_cast<float>(i) * 6.28f / n;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float ix = c * innerRadius;
    const float iy = s * innerRadius;
    const float ox = c * outerRadius;
    const float oy = s * outerRadius;
    op->PushVertex(vq::sVertex(vq::vec2(centre.x + ix, centre.y + iy), innerUV, innerColour));
    op->PushVertex(vq::sVertex(vq::vec2(centre.x + ox, centre.y + oy), outerUV, outerColour));

    const vq::u16 b = static_cast<vq::u16>(c0 + 2 * i);
    vq::u16* out = op->indexEnd;
    if (i < segments) {
      out[0] = b;
      out[1] = static_cast<vq::u16>(b + 1);
      out[2] = static_cast<vq::u16>(b + 3);
      out[3] = static_cast<vq::u16>(b + 3);
      out[4] = static_cast<vq::u16>(b + 2);
      out[5] = b;
    } else {
      out[0] = b;
      out[1] = static_cast<vq::u16>(b + 1);
      out[2] = static_cast<vq::u16>(c0 + 1);
      out[3] = static_cast<vq::u16>(c0 + 1);
      out[4] = c0;
      out[5] = b;
    }
    op->indexEnd = out + 6;
  }
  layer->opVertexCount = static_cast<vq::u16>(c0 + vertexCount);
}

void cRing::Reset() { free = true; }

void cRing::Init(vq::sColor c, float sz, float r) {
  progress = r > 0.0f ? 0.0f : 1.0f;
  colour = c;
  free = false;
  rate = r;
  size = sz;
}

void cRing::Update(float dt) {
  if (free) return;
  progress += rate * dt;
  // Exactly 0 or 1 still counts as inside: such a ring is drawn once more.
  if (progress < 0.0f || progress > 1.0f) free = true;
}

void cRing::Draw(vq::iLayer* layer, float alphaScale) {
  if (free) return;
  const float t = progress;
  const float r0 = size * t;
  const float r1 = r0 + (2.0f * t + 6.0f);
  const float a = std::sin(t * 3.14f) * alphaScale;
  vq::sColor k = colour;
  k.MulAlpha(a);
  const vq::sColor clear(k.argb & 0x00FFFFFFu);
  // The edge the ring moves away from is the transparent one.
  if (rate > 0.0f) {
    DrawRing(layer, position, r0, r1, clear, k, 20, 0.25f);
  } else {
    DrawRing(layer, position, r0, r1, k, clear, 20, 0.25f);
  }
}

void cRingPool::Reset() {
  for (cRing& ring : rings) ring.Reset();
}

void cRingPool::Update(float dt) {
  for (cRing& ring : rings) ring.Update(dt);
}

void cRingPool::Draw(vq::iLayer* layer) {
  for (cRing& ring : rings) ring.Draw(layer, 1.0f);
}

void cRingPool::Spawn(const vq::vec2& position, vq::sColor colour, float size, float rate) {
  for (cRing& ring : rings) {
    if (!ring.free) continue;
    ring.Init(colour, size, rate);
    ring.position = position;
    return;
  }
}
