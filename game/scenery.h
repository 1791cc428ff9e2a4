// The play field's backdrop and foreground, in screen pixels with the ground line at y 400: behind the
// play objects the sky gradient, the scanlines and five drifting clouds (draw orders 0 to 2); in front
// of them the earth band, the wavy strip, five stones and the grass (orders 30 to 33). The power level
// drives the sky's palette cycle, the drift and the darkening; a music beat pulses stones, starts a
// scanline beat ring and flashes the earth and grass. Also yields the score pop-ups' tint.
// Uses the engine's colours, render queue, sprite writers and random generator, the resource registry
// for its four images, and the scanlines overlay.
#pragma once

#include "scanlines.h"
#include "vq/vq.h"

struct sSkyPalette {
  vq::sColorF sky[2];  // 0 top, 1 bottom
  vq::sColorF tint;
};

struct sStone {
  vq::vec2 pos;   // pivot, screen pixels
  float angle;    // radians
  float scale;    // 1 at rest, up to 1.3 while pulsing
  bool hidden;    // not drawn, pulsed or decayed
};

struct sCloud {
  vq::vec2 pos;   // pivot, screen pixels
  float phase;    // 0 to 1, the swell cycle
  int variant;    // index into cloudSprites
};

// The four-point cubic of the wavy strip: y1 at mu 0, y2 at mu 1.
float CubicInterpolate(float y0, float y1, float y2, float y3, float mu);

class cScenery {
 public:
  cScenery();

  void Load();   // the images "grass", "stone", "line2", "clouds" from the registry
  void Reset();  // a fresh scenery for a new game
  void Update(float dt, float power);
  void OnBeat(float strength);  // strength: the beat detector's smooth
  const vq::sColorF* GetTint() const { return &tint; }
  void DrawBack(vq::iLayer* layer);   // orders 0, 1, 2
  void DrawFront(vq::iLayer* layer);  // orders 30, 31, 32, 33

  void UpdateColours();
  void UpdateClouds(float dt);
  void ResetClouds();
  void DecayStones(float dt);
  void PulseStones(float amount);
  void ResetStones();
  void DrawSky(vq::iLayer* layer);
  void DrawClouds(vq::iLayer* layer);
  void DrawEarth(vq::iLayer* layer);
  void DrawWave(vq::iLayer* layer);
  void DrawStones(vq::iLayer* layer);
  void DrawGrass(vq::iLayer* layer);

  float power;
  float palettePhase;      // 0 to 3
  vq::sColor skyTop;
  vq::sColor skyBottom;    // also the colour a beat flashes
  vq::sColorF tint;
  vq::sColorF base[3];     // power 0: sky top, sky bottom, tint
  sSkyPalette palettes[4];  // entry 3 is a copy of entry 0
  cScanlines scanlines;
  float flash;             // 1 at a beat, falling by 4 a second
  vq::sColorF flashColour;  // skyBottom at the last beat
  float waveLow[8];        // upper edge of the wavy strip, pixels below the ground line
  float waveHigh[8];       // lower edge
  float wavePhase;         // 0 to 1
  sStone stones[5];
  vq::sSprite stoneSprite;
  sCloud clouds[5];
  vq::sSprite cloudSprites[3];
  vq::iImage* lineImage = nullptr;  // not owned: the registry releases the images
  vq::iImage* grassImage = nullptr;
  vq::iImage* stoneImage = nullptr;
  vq::iImage* cloudImage = nullptr;
};
