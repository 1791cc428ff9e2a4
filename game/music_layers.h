// The game's three music layers and the beat detector. A cMusicTrack holds one of the registry's music
// objects and a trapezoid volume envelope over the power level, so that feeding one power level to all
// three crossfades them; cBeatDetector turns the energy of a few low spectrum values of the third layer
// into a beat pulse. Uses the engine's music object and the resource registry; nothing else.
#pragma once

#include "vq/vq.h"

class cMusicTrack {
 public:
  cMusicTrack(float riseStart, float riseEnd, float fallStart, float fallEnd);

  void Load(const char* name);  // the registry's music of that name (null when not registered)
  void Play();
  void Update(float power);     // envelope at this power, then the music's volume
  void SetVolume(float v);      // master volume; the envelope is not recomputed
  bool GetFFT(float* out);      // the 256 spectrum values of the playing music; `out` holds at least 256

  float riseStart;
  float riseEnd;
  float fallStart;
  float fallEnd;
  float volume = 1.0f;
  float envelope = 0.0f;
  vq::iMusic* music = nullptr;  // not owned: the registry releases it
};

class cBeatDetector {
 public:
  // Averages the spectrum values firstBin .. lastBin - 1 (0 <= firstBin < lastBin <= 256); a beat
  // pulse falls by `decay` a second.
  cBeatDetector(int firstBin, int lastBin, float decay);

  void Update(float dt, const float* bins);  // bins may be null: no sample, but decay and timer run

  float timer = 0.0f;  // seconds until the next sample is due (due at 0 or below)
  int firstBin;
  int lastBin;
  float decay;
  int samples = 0;     // 0, 1, then 2 for good
  float mid = 0.0f;
  float fast = 0.0f;
  float smooth = 0.0f;  // smoothed rise of the energy: the beat's strength
  float beat = 0.0f;    // exactly 1.0 in the update that found a beat, then falling to 0
};
