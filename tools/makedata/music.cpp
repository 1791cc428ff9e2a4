// The three music layers, one piece in F major at 120 beats a minute, 16 bars of 4/4
// (32 s, 1,411,200 samples at 44,100 Hz), stereo. Layer 1 is calm and bright (pad, bell arpeggio, soft
// bass), layer 2 grooves on top of it (drums, funky bass, chord stabs), layer 3 is intense with a kick
// on every beat that the game's beat detector follows. Every note is written into the loop circularly,
// so tails that run past the end sound at the start and the loop point has no seam.
#include <cmath>
#include <vector>

#include "makedata.h"
#include "synth.h"

namespace md {

namespace {

constexpr int kBeat = kRate / 2;  // 120 beats a minute
constexpr int kBars = 16;
constexpr int kLength = kBars * 4 * kBeat;
constexpr float kBeatSeconds = 0.5f;

// Two bars per chord: F, Dm, Bb, C, F, Am, Bb, C. Bass root (midi) and the triad's pitch classes.
struct Chord {
  int root;
  int tones[3];
};
constexpr Chord kChords[8] = {
    {41, {5, 9, 0}},  {38, {2, 5, 9}}, {34, {10, 2, 5}}, {36, {0, 4, 7}},
    {41, {5, 9, 0}},  {33, {9, 0, 4}}, {34, {10, 2, 5}}, {36, {0, 4, 7}},
};

const Chord& ChordAtBeat(int beat) { return kChords[(beat / 8) % 8]; }

// The chord's tones from low upwards, starting at or above the given midi note.
std::vector<int> Voicing(const Chord& c, int from, int count) {
  std::vector<int> notes;
  for (int n = from; static_cast<int>(notes.size()) < count; ++n) {
    const int pc = n % 12;
    if (pc == c.tones[0] || pc == c.tones[1] || pc == c.tones[2]) notes.push_back(n);
  }
  return notes;
}

// A stereo loop that notes are mixed into; positions wrap around its length.
class Loop {
 public:
  Loop() : data_(2 * static_cast<size_t>(kLength), 0.0f) {}

  // Mixes a voice (a function of seconds since the note's start, returning a mono sample) starting at
  // sample start for the given seconds, panned from -1 (left) to 1 (right).
  template <typename Voice>
  void Add(long start, float seconds, float pan, Voice voice) {
    const float l = std::cos((pan + 1.0f) * kPi / 4), r = std::sin((pan + 1.0f) * kPi / 4);
    const long n = static_cast<long>(seconds * kRate);
    for (long i = 0; i < n; ++i) {
      const float x = voice(static_cast<float>(i) / kRate);
      const size_t at = static_cast<size_t>(((start + i) % kLength + kLength) % kLength) * 2;
      data_[at] += x * l;
      data_[at + 1] += x * r;
    }
  }

  // A ping-pong echo of this loop mixed into out, in steady state: the recurrence runs round the
  // loop twice so that the echoes from the end reach the start.
  void EchoInto(Loop& out, long delay, float feedback, float mix) const {
    std::vector<float> wet(data_.size(), 0.0f);
    for (int round = 0; round < 2; ++round) {
      for (long i = 0; i < kLength; ++i) {
        const size_t from = static_cast<size_t>((i - delay + kLength) % kLength) * 2;
        const size_t at = static_cast<size_t>(i) * 2;
        // Left echoes into right and back.
        wet[at] = data_[from + 1] * 0.5f + data_[from] * 0.5f + feedback * wet[from + 1];
        wet[at + 1] = feedback * wet[from];
      }
    }
    for (size_t i = 0; i < data_.size(); ++i) out.data_[i] += data_[i] + mix * wet[i];
  }

  void MixInto(Loop& out, float gain) const {
    for (size_t i = 0; i < data_.size(); ++i) out.data_[i] += gain * data_[i];
  }

  // The layer at the given gain, its peaks rounded off smoothly below the ceiling.
  Sound Finish(float gain, float ceiling) const {
    Sound s;
    s.channels = 2;
    s.samples.resize(data_.size());
    for (size_t i = 0; i < data_.size(); ++i) s.samples[i] = ceiling * std::tanh(gain * data_[i] / ceiling);
    return s;
  }

 private:
  std::vector<float> data_;
};

long BeatPos(float beat) { return static_cast<long>(std::lround(beat * kBeat)); }

// --- Instruments. Each returns a voice for Loop::Add; seeds keep every note's noise fixed.

auto Pad(float hz, float seconds) {
  Osc a(Wave::Saw, 0.0f), b(Wave::Saw, 0.31f), c(Wave::Saw, 0.67f);
  Svf filter;
  return [=](float t) mutable {
    const float env = Adsr(t, 0.6f, 1.0f, 0.8f, seconds, 0.9f);
    const float x = a.Next(hz) + b.Next(hz * 1.0045f) + c.Next(hz * 0.9955f);
    return filter.Next(x, 900 + 500 * env, 0.7f).low * env * 0.25f;
  };
}

auto Bell(float hz) {
  // Two-operator FM: the modulator's depth falls faster than the tone, so the strike is bright.
  Osc modulator(Wave::Sine);
  return [=](float t) mutable {
    const float env = Pluck(t, 0.003f, 0.35f);
    const float m = modulator.Next(hz * 3.5f) * 1.4f * Pluck(t, 0.002f, 0.12f);
    return std::sin(2 * kPi * hz * t + m) * env;
  };
}

auto SoftBass(float hz, float seconds) {
  Osc a(Wave::Sine), b(Wave::Triangle);
  return [=](float t) mutable {
    const float env = Adsr(t, 0.08f, 0.5f, 0.8f, seconds, 0.25f);
    return (a.Next(hz) + 0.25f * b.Next(hz * 2.0f)) * env;
  };
}

auto Kick(float peakHz, float bodyHz, float tau, std::uint32_t seed) {
  Osc body(Wave::Sine);
  Noise noise(seed);
  Svf click;
  return [=](float t) mutable {
    const float tone = body.Next(Glide(peakHz, bodyHz, 0.045f, t)) * Pluck(t, 0.0015f, tau);
    const float tick = click.Next(noise.Next(), 4000, 0.7f).high * Pluck(t, 0.0005f, 0.004f);
    return SoftClip(1.3f * tone) + 0.35f * tick;
  };
}

auto Snare(std::uint32_t seed, float tau) {
  Osc tone(Wave::Triangle);
  Noise noise(seed);
  Svf band;
  return [=](float t) mutable {
    const float n = band.Next(noise.Next(), 2200, 0.6f).band * Pluck(t, 0.001f, tau);
    const float b = tone.Next(Glide(260, 185, 0.03f, t)) * Pluck(t, 0.001f, 0.04f);
    return 1.3f * n + 0.4f * b;
  };
}

auto Hat(std::uint32_t seed, float tau) {
  Noise noise(seed);
  Svf high;
  return [=](float t) mutable { return high.Next(noise.Next(), 8000, 0.8f).high * Pluck(t, 0.0005f, tau); };
}

auto PluckBass(float hz, float seconds) {
  Osc saw(Wave::Saw), sub(Wave::Sine);
  Svf filter;
  return [=](float t) mutable {
    const float env = Adsr(t, 0.004f, 0.12f, 0.5f, seconds, 0.04f);
    const float cutoff = 300 + 1800 * Pluck(t, 0.002f, 0.06f);
    return (filter.Next(saw.Next(hz), cutoff, 1.4f).low + 0.6f * sub.Next(hz)) * env;
  };
}

auto Stab(float hz) {
  Osc a(Wave::Square), b(Wave::Sine);
  Svf filter;
  return [=](float t) mutable {
    const float env = Pluck(t, 0.003f, 0.09f);
    return (filter.Next(a.Next(hz), 1800, 0.8f).low * 0.5f + b.Next(hz)) * env;
  };
}

auto Lead(float hz, float cutoff) {
  Osc a(Wave::Saw), b(Wave::Saw, 0.4f);
  Svf filter;
  return [=](float t) mutable {
    const float env = Pluck(t, 0.002f, 0.07f);
    return filter.Next(a.Next(hz) + b.Next(hz * 1.006f), cutoff * (0.6f + 0.8f * env), 1.6f).low * env;
  };
}

// A buzzing bass line kept above the kick's band: only the kick drives the beat detector.
auto Growl(float hz, float seconds) {
  Osc saw(Wave::Saw);
  Svf low, high1, high2;
  return [=](float t) mutable {
    const float env = Adsr(t, 0.005f, 0.05f, 0.6f, seconds, 0.02f);
    const float x = low.Next(saw.Next(hz), 700 + 2200 * Pluck(t, 0.002f, 0.05f), 1.5f).low;
    return high2.Next(high1.Next(x, 300, 0.7f).high, 300, 0.7f).high * env;
  };
}

auto Crash(std::uint32_t seed) {
  Noise noise(seed);
  Svf high;
  return [=](float t) mutable { return high.Next(noise.Next(), 6000, 0.6f).high * Pluck(t, 0.002f, 0.6f); };
}

// --- Layers.

// Calm and bright: a slow pad, a bell arpeggio with echoes, and a soft bass.
Sound Layer1() {
  Loop out, bells;
  const int arp[16] = {0, 1, 2, 3, 2, 1, 2, 4, 0, 2, 1, 3, 4, 3, 2, 1};
  for (int c = 0; c < 8; ++c) {
    const Chord& chord = kChords[c];
    const float start = c * 8.0f;
    const std::vector<int> pad = Voicing(chord, 55, 4);
    for (size_t i = 0; i < pad.size(); ++i) {
      out.Add(BeatPos(start), 8 * kBeatSeconds + 1.0f, i % 2 ? 0.4f : -0.4f, Pad(NoteHz(pad[i]), 8 * kBeatSeconds));
    }
    out.Add(BeatPos(start), 8 * kBeatSeconds + 0.3f, 0.0f, SoftBass(NoteHz(chord.root + 12), 8 * kBeatSeconds - 0.1f));
    const std::vector<int> tones = Voicing(chord, 72, 5);
    for (int i = 0; i < 16; ++i) {
      // Every fourth step rests in the second half, to breathe.
      if (i % 8 == 7 && c % 2 == 1) continue;
      const float vel = (i % 4 == 0) ? 1.0f : 0.7f;
      const int note = tones[arp[i]];
      bells.Add(BeatPos(start + i * 0.5f), 1.4f, (i % 2 ? 0.3f : -0.3f), [v = Bell(NoteHz(note)), vel](float t) mutable { return v(t) * vel; });
    }
  }
  Loop mix;
  out.MixInto(mix, 1.0f);
  bells.EchoInto(mix, BeatPos(0.75f), 0.35f, 0.4f);
  return mix.Finish(0.19f, 0.7f);
}

// Groovier, on top of layer 1: kick and snare, swung hats, a funky bass and off-beat chord stabs.
Sound Layer2() {
  Loop out;
  std::uint32_t seed = 0x7e2000;
  for (int bar = 0; bar < kBars; ++bar) {
    const float b0 = bar * 4.0f;
    for (float k : {0.0f, 1.5f, 2.0f}) out.Add(BeatPos(b0 + k), 0.35f, 0.0f, Kick(130, 55, 0.08f, ++seed));
    for (float s : {1.0f, 3.0f}) out.Add(BeatPos(b0 + s), 0.4f, 0.1f, Snare(++seed, 0.09f));
    for (int h = 0; h < 8; ++h) {
      const float swing = (h % 2) ? 0.08f : 0.0f;
      out.Add(BeatPos(b0 + h * 0.5f + swing), 0.12f, 0.35f, [v = Hat(++seed, 0.03f), g = (h % 2 ? 1.0f : 1.6f)](float t) mutable { return v(t) * g; });
    }
    const Chord& chord = ChordAtBeat(bar * 4);
    // Root, octave and fifth in a syncopated figure.
    const struct { float at, length; int interval; } bass[] = {
        {0.0f, 0.4f, 0}, {0.75f, 0.2f, 12}, {1.5f, 0.4f, 0}, {2.5f, 0.2f, 7}, {3.0f, 0.3f, 0}, {3.5f, 0.2f, 10}};
    for (const auto& n : bass) {
      const float len = n.length * 2 * kBeatSeconds;
      out.Add(BeatPos(b0 + n.at), len + 0.05f, 0.0f, [v = PluckBass(NoteHz(chord.root + n.interval), len)](float t) mutable { return 2.2f * v(t); });
    }
    const std::vector<int> stab = Voicing(chord, 62, 3);
    for (float at : {0.5f, 1.5f, 2.5f, 3.5f}) {
      for (size_t i = 0; i < stab.size(); ++i) out.Add(BeatPos(b0 + at), 0.4f, -0.3f + 0.3f * i, Stab(NoteHz(stab[i])));
    }
  }
  return out.Finish(0.21f, 0.7f);
}

// Intense: a booming kick on every beat (it is also the layer's only sub-bass, so that the beat detector
// hears nothing else in its band), claps, open and closed hats, a buzzing 16th-note bass, a sweeping saw arpeggio with echoes and a crash every four bars.
Sound Layer3() {
  Loop out, lead;
  std::uint32_t seed = 0x7e3000;
  const int arp[8] = {0, 2, 1, 3, 2, 4, 3, 1};
  for (int bar = 0; bar < kBars; ++bar) {
    const float b0 = bar * 4.0f;
    for (int beat = 0; beat < 4; ++beat) {
      out.Add(BeatPos(b0 + beat), 0.5f, 0.0f, Kick(160, 60, 0.15f, ++seed));
      out.Add(BeatPos(b0 + beat + 0.5f), 0.25f, 0.2f, [v = Hat(++seed, 0.09f)](float t) mutable { return 0.7f * v(t); });
    }
    for (float s : {1.0f, 3.0f}) out.Add(BeatPos(b0 + s), 0.4f, -0.1f, Snare(++seed, 0.12f));
    for (int h = 0; h < 16; ++h) {
      out.Add(BeatPos(b0 + h * 0.25f), 0.08f, -0.35f, [v = Hat(++seed, 0.018f), g = (h % 4 == 2 ? 0.6f : 0.35f)](float t) mutable { return v(t) * g; });
    }
    if (bar % 4 == 0) out.Add(BeatPos(b0), 2.0f, 0.0f, [v = Crash(++seed)](float t) mutable { return 0.5f * v(t); });
    const Chord& chord = ChordAtBeat(bar * 4);
    for (int g = 0; g < 16; ++g) {
      if (g % 4 == 0) continue;  // the kick owns the beat
      const int interval = (g % 8 == 6) ? 12 : 0;
      out.Add(BeatPos(b0 + g * 0.25f), 0.13f, 0.0f, [v = Growl(NoteHz(chord.root + 24 + interval), 0.1f)](float t) mutable { return 0.5f * v(t); });
    }
    const std::vector<int> tones = Voicing(chord, 65, 5);
    // The arpeggio's filter opens over the eight bars and closes again.
    const float sweep = 0.5f - 0.5f * std::cos(2 * kPi * (bar % 8) / 8.0f);
    for (int s = 0; s < 16; ++s) {
      const int note = tones[arp[s % 8]] + (s >= 8 ? 12 : 0);
      lead.Add(BeatPos(b0 + s * 0.25f), 0.3f, (s % 2 ? 0.25f : -0.25f), [v = Lead(NoteHz(note), 900 + 3000 * sweep)](float t) mutable { return 0.35f * v(t); });
    }
  }
  Loop mix;
  out.MixInto(mix, 1.0f);
  lead.EchoInto(mix, BeatPos(0.75f), 0.3f, 0.45f);
  return mix.Finish(0.55f, 0.95f);
}

}  // namespace

Sound RenderMusic(int layer) {
  switch (layer) {
    case 1: return Layer1();
    case 2: return Layer2();
    default: return Layer3();
  }
}

}  // namespace md
