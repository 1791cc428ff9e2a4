// The scenery: colour table and palette cycle, clouds, stones, the wavy strip's control points, the
// beat reaction, and the drawing of the sky, clouds, earth, strip, stones and grass.
#include "scenery.h"

#include <cmath>

#include "resources.h"

namespace {

constexpr float kPi = 3.14159274f;  // pi as a float
constexpr float kTwoPi = 6.28318548f;
constexpr float kHalfPi = 1.57079637f;

const vq::sColor kEarthBrown = 0xFF371D06u;
const vq::sColor kEarthBottom = 0xFF5D310Cu;
const vq::sColor kGrassTop = 0xFF00FF00u;
const vq::sColor kGrassBottom = 0xFF177705u;
const vq::sColor kBlack = 0xFF000000u;

// One quad as four vertices (top left, top right, bottom right, bottom left) and its six indices, the
// top edge in one colour and the bottom edge in another.
void PutGradientQuad(vq::iLayer* layer, const vq::rect& r, const vq::rect& uv, vq::sColor top, vq::sColor bottom) {
  // The whole quad is left out when four vertices and six indices do not fit, so the op never
  // holds indices without their vertices.
  vq::cLayer* l = static_cast<vq::cLayer*>(layer);
  if (!l->HasRoom(4, 6)) return;
  // Indices count from the start of the open op, so n is taken before the vertices go in. With 8
  // vertices already there, the triangles are 8, 9, 10 and 10, 11, 8, and the count moves on to 12
  // for the next writer.
  const vq::u16 n = l->opVertexCount;
  l->AddVertex(vq::vec2(r.x0, r.y0), vq::vec2(uv.x0, uv.y0), top);
  l->AddVertex(vq::vec2(r.x1, r.y0), vq::vec2(uv.x1, uv.y0), top);
  l->AddVertex(vq::vec2(r.x1, r.y1), vq::vec2(uv.x1, uv.y1), bottom);
  l->AddVertex(vq::vec2(r.x0, r.y1), vq::vec2(uv.x0, uv.y1), bottom);
  vq::u16* out = l->currentOp->indexEnd;
  const vq::u16 indices[6] = {n, static_cast<vq::u16>(n + 1), static_cast<vq::u16>(n + 2),
                              static_cast<vq::u16>(n + 2), static_cast<vq::u16>(n + 3), n};
  for (vq::u16 i : indices) *out++ = i;
  l->currentOp->indexEnd = out;
  l->opVertexCount = static_cast<vq::u16>(n + 4);
}

// Sets up the layer for one drawing step and opens its op.
void Begin(vq::iLayer* layer, vq::u8 order, vq::iImage* image) {
  // Order, image and primitive are set before BeginOp opens the op. Each caller closes what it
  // opens here with layer->EndOp() before the next Begin.
  layer->order = order;
  layer->image = image;
  layer->primitive = vq::PRIM_TRIANGLE_LIST;
  layer->BeginOp();
}

}  // namespace

// At mu 1 the terms add up to y2. The slope is y2 - y0 at mu 0 and y3 - y1 at mu 1, so the next
// segment, which takes the same points moved on by one, starts with the slope this one ended on
// and the strip shows no kink at a joint.
float CubicInterpolate(float y0, float y1, float y2, float y3, float mu) {
  const float a0 = (y3 - y2) - (y0 - y1);
  const float a1 = (y0 - y1) - a0;
  const float a2 = y2 - y0;
  const float mu2 = mu * mu;
  const float mu3 = mu2 * mu;
  return a0 * mu3 + a1 * mu2 + a2 * mu + y1;
}

// Gives values to what Reset leaves alone: flash colour, strip edges, sprites and palettes. Power,
// the phases, stones and clouds get theirs in Reset, which therefore has to run before the first
// Update or drawing.
cScenery::cScenery()
    : flashColour(0.0f, 0.0f, 0.0f, 0.0f),  // read by every front drawing, also before the first beat
      waveLow{14, 14, 36, 27, 29, 48, 48, 48},
      waveHigh{32, 32, 71, 40, 41, 65, 65, 65},
      stoneSprite(vq::vec2(64, 32), vq::vec2(0, 0), vq::vec2(32, 16), 0xFFFFFFFFu),
      cloudSprites{vq::sSprite(vq::vec2(88, 64), vq::vec2(0, 0), vq::vec2(44, 32), 0xFFFFFFFFu),
                   vq::sSprite(vq::vec2(96, 64), vq::vec2(88, 0), vq::vec2(48, 32), 0xFFFFFFFFu),
                   vq::sSprite(vq::vec2(72, 64), vq::vec2(184, 0), vq::vec2(36, 32), 0xFFFFFFFFu)} {
  base[0] = vq::sColorF(1, 0.25f, 0.71f, 0.95f);
  base[1] = vq::sColorF(1, 0.87f, 0.95f, 0.99f);
  base[2] = vq::sColorF(1, 0, 0, 0);
  palettes[0] = {{vq::sColorF(1, 0, 0, 0.5f), vq::sColorF(1, 1, 0, 1)}, vq::sColorF(1, 1, 1, 0)};
  palettes[1] = {{vq::sColorF(1, 0, 0, 0), vq::sColorF(1, 1, 0, 0)}, vq::sColorF(1, 1, 0, 0)};
  palettes[2] = {{vq::sColorF(1, 0, 1, 0), vq::sColorF(1, 1, 1, 0)}, vq::sColorF(1, 0, 0, 1)};
  // The copy lets UpdateColours read palettes[i + 1] in the last step, and makes the wrap from
  // phase 3 to 0 free of a colour jump.
  palettes[3] = palettes[0];
}

void cScenery::Load() {
  // Without a registry the image pointers stay as they are, null from the start. The lookup is by
  // name, so run this once the registry has loaded its records.
  if (!g_resources) return;
  grassImage = g_resources->GetImage("grass");
  stoneImage = g_resources->GetImage("stone");
  lineImage = g_resources->GetImage("line2");
  cloudImage = g_resources->GetImage("clouds");
}

// Power and palettePhase are cleared before UpdateColours, which reads both; at power 0 it yields
// the plain base colours. The strip's edges and flashColour keep their last values, the latter
// without effect while flash is 0.
void cScenery::Reset() {
  scanlines.Reset();
  power = 0.0f;
  palettePhase = 0.0f;
  UpdateColours();
  ResetStones();
  ResetClouds();
  wavePhase = 0.0f;
  flash = 0.0f;
}

void cScenery::UpdateColours() {
  // A whole-number phase takes the end of a step (f = 1), not the start of the next.
  float f = palettePhase;
  // Splits the phase into a palette step and a fraction: 2.5 gives i = 2, f = 0.5, a mix of
  // entries 2 and 3. Phase 3 gives i = 2, f = 1, so i + 1 stays within the four entries as long as
  // the phase is at most 3.
  int i = 0;
  while (f > 1.0f) {
    f -= 1.0f;
    ++i;
  }
  const sSkyPalette& from = palettes[i];
  const sSkyPalette& to = palettes[i + 1];
  // Two blends: first between neighbouring palettes by f, then from the base colour towards that
  // result by power. At power 0 the cycle runs on unseen.
  const vq::sColorF top = vq::Lerp(power, base[0], vq::Lerp(f, from.sky[0], to.sky[0]));
  const vq::sColorF bottom = vq::Lerp(power, base[1], vq::Lerp(f, from.sky[1], to.sky[1]));
  tint = vq::Lerp(power, base[2], vq::Lerp(f, from.tint, to.tint));
  skyTop = top.ToColor();
  skyBottom = bottom.ToColor();
}

void cScenery::Update(float dt, float power_) {
  // Stored first, because the colours, cloud drift and wave speed below all read the member.
  power = power_;
  // One palette step takes about 33 seconds, the full cycle of three about 100.
  palettePhase += 0.03f * dt;
  while (palettePhase > 3.0f) palettePhase -= 3.0f;
  UpdateColours();
  scanlines.Update(dt, power);
  // A flash lasts a quarter of a second. It is clamped at 0 because the drawing uses it as a blend
  // weight.
  if (flash > 0.0f) {
    flash -= 4.0f * dt;
    if (flash < 0.0f) flash = 0.0f;
  }
  DecayStones(dt);
  UpdateClouds(dt);
  // The speed goes with the square of the power: the wave stands still at power 0 and makes a full
  // turn in about 0.64 seconds at power 1.
  wavePhase += dt * kHalfPi * power * power;
  while (wavePhase > 1.0f) wavePhase -= 1.0f;
  const float theta = kTwoPi * wavePhase;
  // Entries 0 and 7 keep the constructor's values. Neighbouring centres lie a quarter turn apart
  // and neighbouring half widths half a turn. The centre stays within 23 to 57 and the half width
  // within 6 to 16, so control points lie 7 to 73 pixels below the ground line, inside the
  // 80-pixel earth band, with the low edge above the high one.
  for (int k = 1; k <= 6; ++k) {
    const float j = static_cast<float>(k - 2);
    const float centre = 40.0f + 17.0f * std::sin(j * kHalfPi + theta);
    const float halfWidth = 11.0f + 5.0f * std::sin(j * kPi + theta);
    waveLow[k] = centre - halfWidth;
    waveHigh[k] = halfWidth + centre;
  }
}

void cScenery::UpdateClouds(float dt) {
  for (sCloud& c : clouds) {
    // The drift is 30 pixels a second at power 0 and 150 at power 1, times a factor that swings
    // between 0.5 and 1 with the cloud's own phase.
    c.pos.x -= (0.75f + 0.25f * std::sin(kTwoPi * c.phase)) * (120.0f * power + 30.0f) * dt;
    // The jump of 740 is the screen width plus 50 pixels on either side. The widest cloud reaches
    // 48 pixels from its pivot, so it changes height and shape out of sight. Adding rather than
    // assigning keeps the overshoot.
    if (c.pos.x <= -50.0f) {
      c.pos.x += 740.0f;
      c.pos.y = vq::RandomRange(40.0f, 90.0f);
      c.variant = static_cast<int>(vq::RandomInt(2));
    }
    c.phase += (0.2f * power + 0.1f) * dt;
    // One subtraction is enough while a frame adds less than 1; at power 1 the phase gains 0.3 a
    // second.
    if (c.phase >= 1.0f) c.phase -= 1.0f;
  }
}

void cScenery::ResetClouds() {
  // Lays the clouds out from left to right, 128 to 150 pixels apart, so the fifth starts somewhere
  // between x 512 and 600.
  float x = 0.0f;
  for (sCloud& c : clouds) {
    c.pos.x = x;
    c.pos.y = vq::RandomRange(40.0f, 90.0f);
    c.variant = static_cast<int>(vq::RandomInt(2));
    c.phase = vq::RandomRange(0.0f, 1.0f);
    x += vq::RandomRange(128.0f, 150.0f);
  }
}

void cScenery::DecayStones(float dt) {
  for (sStone& s : stones) {
    if (s.hidden || s.scale <= 1.0f) continue;
    s.scale -= dt;
    // Landing exactly on 1 puts the stone at rest again, which PulseStones requires before it
    // accepts a new pulse. The largest pulse, 1.3, is gone after 0.3 seconds.
    if (s.scale < 1.0f) s.scale = 1.0f;
  }
}

void cScenery::PulseStones(float amount) {
  // Two picks; the same stone may come up twice, and then only the first pick counts.
  for (int pick = 0; pick < 2; ++pick) {
    sStone& s = stones[vq::RandomInt(4)];
    // A stone still swollen is passed over, so beats in quick succession cannot add up.
    if (!s.hidden && s.scale <= 1.0f) s.scale = 1.0f + amount;
  }
}

void cScenery::ResetStones() {
  for (int i = 0; i < 5; ++i) {
    sStone& s = stones[i];
    s.pos.y = 420.0f + vq::RandomRange(0.0f, 20.0f);
    // Stone i lands between 120 * i + 30 and 120 * i + 120, for example 150 to 240 for i = 1. At
    // least 30 pixels remain between neighbouring pivots.
    s.pos.x = 90.0f * vq::RandomRange(static_cast<float>(i), static_cast<float>(i + 1)) + 30.0f * (i + 1);
    s.angle = vq::RandomRange(0.0f, kTwoPi);
    s.hidden = false;
    s.scale = 1.0f;
  }
}

void cScenery::OnBeat(float strength) {
  // The pulse is capped at 0.3, which at power 1 is reached from strength 0.006. At power 0 no
  // stone moves, though the ring and the flash are still started.
  const float a = power * strength * 50.0f;
  if (a > 0.0f) PulseStones(a < 0.3f ? a : 0.3f);
  scanlines.AddBeatRing(strength * 5000.0f);
  flash = 1.0f;
  // A copy of the present sky colour, so the flash keeps its hue while the palette moves on.
  flashColour = vq::sColorF(skyBottom);
}

void cScenery::DrawBack(vq::iLayer* layer) {
  DrawSky(layer);
  // The scanlines write into whichever op is open, so it has to be opened before and closed after
  // them.
  Begin(layer, 1, lineImage);
  scanlines.Draw(layer);
  layer->EndOp();
  DrawClouds(layer);
}

void cScenery::DrawFront(vq::iLayer* layer) {
  DrawEarth(layer);
  DrawWave(layer);
  DrawStones(layer);
  DrawGrass(layer);
}

void cScenery::DrawSky(vq::iLayer* layer) {
  Begin(layer, 0, nullptr);
  PutGradientQuad(layer, vq::rect(0, 0, 640, 400), vq::rect(0, 0, 0, 0), skyTop, skyBottom);
  layer->EndOp();
}

void cScenery::DrawClouds(vq::iLayer* layer) {
  Begin(layer, 2, cloudImage);
  for (const sCloud& c : clouds) {
    // The half-turn offset makes the cloud widest when it is flattest: at phase 0.25 the scales
    // are 1.0 and 0.9, at 0.75 they are 0.8 and 1.0.
    const float sx = 0.9f + 0.1f * std::sin(kTwoPi * c.phase);
    const float sy = 0.95f + 0.05f * std::sin(kTwoPi * c.phase + kPi);
    cloudSprites[c.variant].DrawScaled(c.pos, vq::vec2(sx, sy));
  }
  layer->EndOp();
}

void cScenery::DrawEarth(vq::iLayer* layer) {
  const float p = power;
  // Alpha is put back to 1 after the scaling so that a fading flash darkens the earth instead of
  // making it transparent. At power 1 with no flash the top edge is black.
  vq::sColorF flashed = flashColour * flash * p;
  flashed.a = 1.0f;
  const vq::sColor top = vq::Lerp(p * p, vq::sColorF(kEarthBrown), flashed).ToColor();
  Begin(layer, 30, nullptr);
  PutGradientQuad(layer, vq::rect(0, 400, 640, 480), vq::rect(0, 0, 0, 0), top, kEarthBottom);
  layer->EndOp();
}

void cScenery::DrawWave(vq::iLayer* layer) {
  const float p = power;
  const vq::sColor colour = vq::Lerp(p * p, vq::sColorF(kEarthBrown), vq::sColorF(skyBottom)).ToColor();
  Begin(layer, 31, lineImage);
  vq::cLayer* l = static_cast<vq::cLayer*>(layer);
  // 21 columns of two vertices and 20 quads of six indices; the strip is drawn whole or not at
  // all.
  if (l->HasRoom(42, 120)) {
    for (int column = 0; column <= 20; ++column) {
      const float x = static_cast<float>(column * 32);
      // A multiple of 160 takes mu = 1 in the lower segment.
      float mu = x / 160.0f;
      // Control points lie 160 pixels apart: x 192 gives s = 1, mu = 0.2, and x 640 gives s = 3,
      // mu = 1. The curve passes through entries 1 to 5; entries 0 and 6 only shape the slopes at
      // the screen's edges.
      int s = 0;
      while (mu > 1.0f) {
        mu -= 1.0f;
        ++s;
      }
      const float low = CubicInterpolate(waveLow[s], waveLow[s + 1], waveLow[s + 2], waveLow[s + 3], mu);
      const float high = CubicInterpolate(waveHigh[s], waveHigh[s + 1], waveHigh[s + 2], waveHigh[s + 3], mu);
      const vq::u16 n = l->opVertexCount;
      l->AddVertex(vq::vec2(x, 400.0f + low), vq::vec2(0.5f, 0.0f), colour);
      l->AddVertex(vq::vec2(x, 400.0f + high), vq::vec2(0.5f, 1.0f), colour);
      // Each quad joins this column to the next, whose vertices n + 2 and n + 3 are added on the
      // following pass. The last column has no neighbour and adds no indices.
      if (x < 640.0f) {
        vq::u16* out = l->currentOp->indexEnd;
        const vq::u16 indices[6] = {n, static_cast<vq::u16>(n + 2), static_cast<vq::u16>(n + 3),
                                    static_cast<vq::u16>(n + 3), static_cast<vq::u16>(n + 1), n};
        for (vq::u16 i : indices) *out++ = i;
        l->currentOp->indexEnd = out;
      }
      l->opVertexCount = static_cast<vq::u16>(n + 2);
    }
  }
  layer->EndOp();
}

void cScenery::DrawStones(vq::iLayer* layer) {
  Begin(layer, 32, stoneImage);
  for (const sStone& s : stones) {
    if (!s.hidden) stoneSprite.DrawRotated(s.pos, s.angle, vq::vec2(s.scale, s.scale));
  }
  layer->EndOp();
}

void cScenery::DrawGrass(vq::iLayer* layer) {
  const float p = power;
  const float p2 = p * p;
  const float w = flash * p2;
  const vq::sColorF black(kBlack);
  // Green first darkens to black by the squared power, then moves towards the flash colour by w.
  // At power 0.5 right on a beat both weights are 0.25.
  const vq::sColor top = vq::Lerp(w, vq::Lerp(p2, vq::sColorF(kGrassTop), black), flashColour).ToColor();
  const vq::sColor bottom = vq::Lerp(w, vq::Lerp(p2, vq::sColorF(kGrassBottom), black), flashColour).ToColor();
  Begin(layer, 33, grassImage);
  // The grass stands on the ground line. With u running to 5, one image width covers 128 pixels.
  PutGradientQuad(layer, vq::rect(0, 389, 640, 400), vq::rect(0, 0, 5, 0.6875f), top, bottom);
  layer->EndOp();
}
