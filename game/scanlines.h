// The sky's scanlines overlay: faint white bands across the screen, thrown anew 30 times a second and
// growing with the power level, and dark beat rings that shrink towards a point above the middle of the
// screen. Lives inside the scenery, which resets, updates and draws it and starts its beat rings.
// Uses the engine's random generator and quad writer, and the ring writer (rings.h); screen pixels.
#pragma once

#include "vq/vq.h"

struct sScanBand {
  float y;       // top of the band
  float height;
};

struct sBeatRing {
  float t;       // time left in seconds, 1 down to 0; also the ring's size as a fraction of the largest
  float width;   // in pixels
};

// The constructor sets nothing: Reset runs before any other use.
class cScanlines {
 public:
  static constexpr int kMaxBands = 20;
  static constexpr int kMaxRings = 50;

  void Reset();
  void Update(float dt, float power);
  void AddBeatRing(float width);   // first free ring (t <= 0); dropped when all 50 run
  void Draw(vq::iLayer* layer);    // rings, then bands, into the op the scenery opened

  void RebuildBands();
  void DrawRings(vq::iLayer* layer, float power);
  void DrawBands(vq::iLayer* layer, float power);

  float power;
  sScanBand bands[kMaxBands];  // valid from 0 to bandCount - 1
  int bandCount;
  float rebuildClock;          // counts up by 30 a second; the bands are rebuilt when it passes 1
  sBeatRing rings[kMaxRings];  // t <= 0: free
};
