// The small synthesiser behind the sound effects and the music: seeded noise, band-limited
// oscillators whose pitch may move every sample, envelopes, filters and a few whole-buffer helpers.
#pragma once

#include <cstdint>
#include <vector>

namespace md {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;

// Seeded white noise (xorshift32), uniform in [-1, 1).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  float Next();
  float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

 private:
  std::uint32_t state_;
};

enum class Wave { Sine, Triangle, Saw, Square };

// Phase-accumulating oscillator; saw and square are smoothed at their jumps (polyBLEP).
class Osc {
 public:
  explicit Osc(Wave wave, float phase = 0.0f) : wave_(wave), phase_(phase) {}
  float Next(float hz);

 private:
  Wave wave_;
  float phase_;
  float tri_ = 0.0f;
};

// Topology-preserving state-variable filter; the cutoff may change every sample.
class Svf {
 public:
  struct Out {
    float low, band, high;
  };
  Out Next(float x, float cutoffHz, float q);

 private:
  float ic1_ = 0.0f, ic2_ = 0.0f;
};

// One-pole low pass; High() gives the matching high pass.
class OnePole {
 public:
  float Low(float x, float cutoffHz);
  float High(float x, float cutoffHz) { return x - Low(x, cutoffHz); }

 private:
  float z_ = 0.0f;
};

// Envelopes, t in seconds from the note's start.
// Linear attack, then exponential decay with time constant tau.
float Pluck(float t, float attack, float tau);
// Attack, decay to sustain, release after the note's length; all linear except the exponential decay.
float Adsr(float t, float attack, float decay, float sustain, float length, float release);
// Exponential glide from a to b over the given seconds, then b.
float Glide(float a, float b, float seconds, float t);

float NoteHz(float midiNote);
float SoftClip(float x);

// Raised-cosine fade-in and fade-out over the given seconds at the ends of a mono buffer.
void FadeEnds(std::vector<float>& s, float in, float out);
// Scales the buffer so that its largest magnitude is peak.
void NormalizePeak(std::vector<float>& s, float peak);

}  // namespace md
