// The music layers' envelopes and volumes, and the beat detector's sampling and onset test.
#include "music_layers.h"

#include "resources.h"

cMusicTrack::cMusicTrack(float riseStart_, float riseEnd_, float fallStart_, float fallEnd_)
    : riseStart(riseStart_), riseEnd(riseEnd_), fallStart(fallStart_), fallEnd(fallEnd_) {}

void cMusicTrack::Load(const char* name) { music = g_resources ? g_resources->GetMusic(name) : nullptr; }

void cMusicTrack::Play() {
  if (!music) return;
  music->Play();
  music->SetVolume(envelope * volume);
}

void cMusicTrack::Update(float power) {
  // The tests run in this order and a later match replaces an earlier one, which settles the corners.
  float e = 0.0f;
  if (riseStart < power && power < riseEnd) e = (power - riseStart) / (riseEnd - riseStart);
  if (riseEnd <= power && power <= fallStart) e = 1.0f;
  if (fallStart < power && power < fallEnd) e = 1.0f - (power - fallStart) / (fallEnd - fallStart);
  envelope = e;
  if (music) music->SetVolume(volume * envelope);
}

void cMusicTrack::SetVolume(float v) {
  volume = v;
  if (music) music->SetVolume(envelope * v);
}

bool cMusicTrack::GetFFT(float* out) { return music && music->GetFFT(out); }

cBeatDetector::cBeatDetector(int firstBin_, int lastBin_, float decay_)
    : firstBin(firstBin_), lastBin(lastBin_), decay(decay_) {}

void cBeatDetector::Update(float dt, const float* bins) {
  if (beat > 0.0f) {
    beat -= decay * dt;
    if (beat <= 0.0f) beat = 0.0f;
  }
  if (timer <= 0.0f && bins) {
    float sum = 0.0f;
    for (int i = firstBin; i < lastBin; ++i) sum += bins[i];
    const float e = sum / static_cast<float>(lastBin - firstBin);
    if (samples == 0) {
      samples = 1;
      fast = e;
      mid = e;
    } else {
      fast = (2.0f * fast + e) / 3.0f;
      mid = (5.0f * mid + e) / 6.0f;
      const float d = fast - mid > 0.0f ? fast - mid : 0.0f;
      smooth = (19.0f * smooth + d) / 20.0f;
      if (samples == 1) {
        samples = 2;
        smooth = d;
      } else if (d > 2.0f * smooth && beat <= 0.0f) {
        beat = 1.0f;
      }
    }
    // The timer is never clamped: long frames run up a debt that shorter ones pay back one sample each.
    timer += 0.033f;
  }
  timer -= dt;
}
