// Noise, oscillators, filters, envelopes and buffer helpers of the synthesiser.
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace md {

// A 32-bit xorshift, whose state must not be zero, as it would stay zero. The top 24 bits fit a
// float exactly, giving values from -1 to just under 1.
float Noise::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

namespace {

// The polyBLEP correction near a jump at phase 0, for a phase step dt.
float Blep(float t, float dt) {
  // Just after the jump the correction runs from -1 up to 0, just before it from 0 up to 1. A saw
  // at phase 0 thus gives -1 + 1 = 0, the middle of its jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

}  // namespace

float Osc::Next(float hz) {
  // Capped at half a cycle per sample, so a single subtraction is enough to wrap the phase below.
  const float dt = std::min(hz / kRate, 0.5f);
  float out = 0.0f;
  switch (wave_) {
    case Wave::Sine:
      out = std::sin(2.0f * kPi * phase_);
      break;
    case Wave::Saw:
      out = 2.0f * phase_ - 1.0f - Blep(phase_, dt);
      break;
    case Wave::Square:
    case Wave::Triangle: {
      float sq = phase_ < 0.5f ? 1.0f : -1.0f;
      sq += Blep(phase_, dt);
      // The square also falls at phase 0.5; shifting the phase by half a cycle puts that jump at
      // 0, and its correction is subtracted.
      float half = phase_ + 0.5f;
      if (half >= 1.0f) half -= 1.0f;
      sq -= Blep(half, dt);
      if (wave_ == Wave::Square) {
        out = sq;
      } else {
        // Integrated square, leaking slowly so that it stays centred.
        tri_ = 0.999f * tri_ + 4.0f * dt * sq;
        out = tri_;
      }
      break;
    }
  }
  phase_ += dt;
  if (phase_ >= 1.0f) phase_ -= 1.0f;
  return out;
}

// A trapezoidal state-variable filter: v2 is the low-pass, v1 the band-pass and the remainder the
// high-pass. The cutoff stops at 19,845 Hz because the tangent blows up at half the sample rate.
Svf::Out Svf::Next(float x, float cutoffHz, float q) {
  const float g = std::tan(kPi * std::min(cutoffHz, 0.45f * kRate) / kRate);
  const float k = 1.0f / q;
  const float a1 = 1.0f / (1.0f + g * (g + k));
  const float a2 = g * a1;
  const float a3 = g * a2;
  const float v3 = x - ic2_;
  const float v1 = a1 * ic1_ + a2 * v3;
  const float v2 = ic2_ + a2 * ic1_ + a3 * v3;
  ic1_ = 2.0f * v1 - ic1_;
  ic2_ = 2.0f * v2 - ic2_;
  return {v2, v1, x - k * v1 - v2};
}

float OnePole::Low(float x, float cutoffHz) {
  const float a = 1.0f - std::exp(-2.0f * kPi * cutoffHz / kRate);
  z_ += a * (x - z_);
  return z_;
}

// Negative times are silent, so callers can delay a note by passing t minus an offset.
float Pluck(float t, float attack, float tau) {
  if (t < 0.0f) return 0.0f;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

// The length counts from the note's start, attack included. The release falls linearly from the
// level held there, so there is no step.
float Adsr(float t, float attack, float decay, float sustain, float length, float release) {
  if (t < 0.0f) return 0.0f;
  auto held = [&](float u) {
    if (u < attack) return u / attack;
    return sustain + (1.0f - sustain) * std::exp(-(u - attack) / decay);
  };
  if (t < length) return held(t);
  const float r = 1.0f - (t - length) / release;
  return r > 0.0f ? held(length) * r : 0.0f;
}

// Moves by equal ratios, as pitch is heard: 520 to 1040 Hz passes about 735 halfway. Both ends
// must be positive.
float Glide(float a, float b, float seconds, float t) {
  if (t >= seconds) return b;
  if (t <= 0.0f) return a;
  return a * std::pow(b / a, t / seconds);
}

float NoteHz(float midiNote) { return 440.0f * std::pow(2.0f, (midiNote - 69.0f) / 12.0f); }

float SoftClip(float x) { return std::tanh(x); }

// Half-cosine ramps that make the first and last samples exactly zero; each is cut to the buffer's
// length.
void FadeEnds(std::vector<float>& s, float in, float out) {
  const size_t n = s.size();
  const size_t ni = std::min(n, static_cast<size_t>(in * kRate));
  const size_t no = std::min(n, static_cast<size_t>(out * kRate));
  for (size_t i = 0; i < ni; ++i) s[i] *= 0.5f - 0.5f * std::cos(kPi * i / ni);
  for (size_t i = 0; i < no; ++i) s[n - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * i / no);
}

void NormalizePeak(std::vector<float>& s, float peak) {
  float m = 0.0f;
  for (float v : s) m = std::max(m, std::fabs(v));
  // Silence stays as it is, which avoids dividing by zero.
  if (m <= 0.0f) return;
  const float g = peak / m;
  for (float& v : s) v *= g;
}

}  // namespace md
