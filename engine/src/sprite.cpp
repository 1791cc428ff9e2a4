// The sprite and quad writers: a sprite frame or a rectangle becomes one quad of four vertices and its
// indices in the open op, and a sprite's texel rectangle becomes texture coordinates.
#include <cmath>

#include "device.h"

namespace vq {

namespace {

// Index counts of one quad per primitive: two triangles, the outline, or none for points.
int QuadIndexCount(ePrimitive primitive) {
  switch (primitive) {
    case PRIM_TRIANGLE_LIST:
      return 6;
    case PRIM_LINE_LIST:
      return 8;
    default:
      return 0;
  }
}

// The indices of the quad whose first vertex is the layer's next one, then the vertex count advances.
void PutQuadIndices(cLayer* layer, int indexCount) {
  // Indices count from the op's own first vertex, as EndOp sets the count back to 0; RenderLayer
  // adds the batch offset later. The second quad of an op has n = 4 and gives 4, 5, 6, 6, 7, 4.
  const u16 n = layer->opVertexCount;
  u16* out = layer->currentOp->indexEnd;
  if (indexCount == 6) {
    out[0] = n;
    out[1] = static_cast<u16>(n + 1);
    out[2] = static_cast<u16>(n + 2);
    out[3] = static_cast<u16>(n + 2);
    out[4] = static_cast<u16>(n + 3);
    out[5] = n;
  } else if (indexCount == 8) {
    out[0] = n;
    out[1] = static_cast<u16>(n + 1);
    out[2] = static_cast<u16>(n + 1);
    out[3] = static_cast<u16>(n + 2);
    out[4] = static_cast<u16>(n + 2);
    out[5] = static_cast<u16>(n + 3);
    out[6] = static_cast<u16>(n + 3);
    out[7] = n;
  }
  // For points the index end stays put, but the vertex count still moves on by four.
  layer->currentOp->indexEnd = out + indexCount;
  layer->opVertexCount = static_cast<u16>(n + 4);
}

void PutVertex(sVertex* v, float x, float y, float u, float tv, sColor colour) {
  v->x = x;
  v->y = y;
  v->z = 0.0f;
  v->colour = colour;
  v->u = u;
  v->v = tv;
}

// The working size, colour and texture rectangle of a sprite; false when it draws nothing.
bool PrepareSprite(const sSprite& sprite, const cLayer* layer, vec2& size, sColor& colour, rect& uv) {
  // The frame is not a pair of corners: x0 and y0 hold the size, x1 and y1 the texel position in
  // the image.
  size = vec2(sprite.frame.x0, sprite.frame.y0);
  colour = sprite.colour;
  // Reads the layer's current image, so a layer must be begun before a sprite is drawn.
  if (!CalcSpriteUV(layer->image, vec2(sprite.frame.x1, sprite.frame.y1), size, uv)) return false;
  if (sprite.alpha < 1.0f) colour.MulAlpha(sprite.alpha);
  return true;
}

}  // namespace

// A size of 0 by 0 stands for the whole image and is replaced by the image's size. If only one
// side is 0, the size is used as given.
bool CalcSpriteUV(const iImage* image, const vec2& texel, vec2& size, rect& uv) {
  const bool empty = size.x == 0.0f && size.y == 0.0f;
  // Without an image a sprite with a size is still drawn, and uv is left as the caller passed it;
  // one without a size has nothing to draw.
  if (!image) return !empty;
  const cImage* img = static_cast<const cImage*>(image);
  if (empty) {
    uv = rect::Unit;
    size = vec2(img->width, img->height);
  } else {
    // In a 64 by 32 image, texel (16, 8) with size (16, 8) gives 0.25, 0.25, 0.5, 0.5.
    uv = rect(texel.x / img->width, texel.y / img->height, (texel.x + size.x) / img->width,
              (texel.y + size.y) / img->height);
  }
  return true;
}

void PutQuad(iLayer* layer, const rect& pos, const rect& uv, sColor colour) {
  cLayer* l = static_cast<cLayer*>(layer);
  const int indexCount = QuadIndexCount(l->primitive);
  // Room for vertices and indices is tested together before anything is written, so a quad is
  // either complete or dropped.
  if (!l->HasRoom(4, indexCount)) return;
  sVertex* v = l->currentOp->vertexEnd;
  // The corners go round the edge, which PutQuadIndices relies on: the triangles share the
  // diagonal from corner 0 to corner 2, and the outline joins neighbours.
  PutVertex(v + 0, pos.x0, pos.y0, uv.x0, uv.y0, colour);
  PutVertex(v + 1, pos.x1, pos.y0, uv.x1, uv.y0, colour);
  PutVertex(v + 2, pos.x1, pos.y1, uv.x1, uv.y1, colour);
  PutVertex(v + 3, pos.x0, pos.y1, uv.x0, uv.y1, colour);
  l->currentOp->vertexEnd = v + 4;
  PutQuadIndices(l, indexCount);
}

void PutRotatedQuad(iLayer* layer, const vec2& cosSin, const vec2& centre, const rect& corners, const rect& uv,
                    sColor colour) {
  cLayer* l = static_cast<cLayer*>(layer);
  const int indexCount = QuadIndexCount(l->primitive);
  if (!l->HasRoom(4, indexCount)) return;
  const float c = cosSin.x;
  const float s = cosSin.y;
  sVertex* v = l->currentOp->vertexEnd;
  const float xs[4] = {corners.x0, corners.x1, corners.x1, corners.x0};
  const float ys[4] = {corners.y0, corners.y0, corners.y1, corners.y1};
  const float us[4] = {uv.x0, uv.x1, uv.x1, uv.x0};
  const float vs[4] = {uv.y0, uv.y0, uv.y1, uv.y1};
  for (int i = 0; i < 4; ++i) {
    // The corners are offsets from the centre, turned first and moved afterwards. At a quarter
    // turn (c = 0, s = 1) the offset (10, 0) lands at centre + (0, 10).
    const float x = centre.x + (c * xs[i] - s * ys[i]);
    const float y = centre.y + (s * xs[i] + c * ys[i]);
    PutVertex(v + i, x, y, us[i], vs[i], colour);
  }
  l->currentOp->vertexEnd = v + 4;
  PutQuadIndices(l, indexCount);
}

void sSprite::Draw(const vec2& pos) const {
  cLayer* layer = g_currentLayer;
  vec2 size;
  sColor colour;
  rect uv;
  if (!PrepareSprite(*this, layer, size, colour, uv)) return;
  // The pivot is the point of the sprite that lands on pos: with pos (100, 50), pivot (8, 8) and
  // size 16 by 16 the quad runs from (92, 42) to (108, 58).
  const vec2 topLeft = pos - pivot;
  const vec2 bottomRight = topLeft + size;
  PutQuad(layer, rect(topLeft, bottomRight), uv, colour);
}

void sSprite::DrawScaled(const vec2& pos, const vec2& scale) const {
  cLayer* layer = g_currentLayer;
  vec2 size;
  sColor colour;
  rect uv;
  if (!PrepareSprite(*this, layer, size, colour, uv)) return;
  // Scaling happens around the pivot, so pos stays fixed. The same sprite at scale 2 runs from
  // (84, 34) to (116, 66).
  PutQuad(layer, rect(pos - pivot * scale, pos + (size - pivot) * scale), uv, colour);
}

void sSprite::DrawRotated(const vec2& pos, float angle, const vec2& scale) const {
  cLayer* layer = g_currentLayer;
  vec2 size;
  sColor colour;
  rect uv;
  if (!PrepareSprite(*this, layer, size, colour, uv)) return;
  // The rectangle is given relative to the pivot, already scaled, so the sprite turns around pos
  // and the scale follows its own axes. The angle is in radians.
  PutRotatedQuad(layer, vec2(std::cos(angle), std::sin(angle)), pos, rect(-pivot * scale, (size - pivot) * scale), uv,
                 colour);
}

}  // namespace vq
