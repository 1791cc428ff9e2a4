// The fifteen sound effects, each rendered by the synthesiser as the game uses it: short
// footsteps and wing flaps, a springy jump, a soft landing mastered loud (the game often plays it
// quietly), a drowsy sleep, a bright wake-up, three pickups rising in excitement, a harsh toxic hit, a
// warning siren, a soft "born" pop and a crunchy stomp. Mono, faded at both ends, peaks under full scale.
#include <cmath>

#include "makedata.h"
#include "synth.h"

namespace md {

namespace {

// Renders seconds of sound from a function of (sample index, time), then fades the ends and sets the peak.
template <typename F>
Sound Render(float seconds, float peak, F sample) {
  const int n = static_cast<int>(seconds * kRate);
  Sound s;
  s.samples.resize(n);
  for (int i = 0; i < n; ++i) s.samples[i] = sample(static_cast<float>(i) / kRate);
  FadeEnds(s.samples, 0.004f, 0.01f);
  NormalizePeak(s.samples, peak);
  return s;
}

Sound Step(std::uint32_t seed, float tone) {
  Noise noise(seed);
  Svf band;
  Osc thump(Wave::Sine);
  return Render(0.09f, 0.7f, [=](float t) mutable {
    const float scuff = band.Next(noise.Next(), tone, 1.2f).band * Pluck(t, 0.002f, 0.014f);
    const float body = thump.Next(Glide(260, 140, 0.03f, t)) * Pluck(t, 0.001f, 0.018f);
    return scuff * 1.6f + body * 0.5f;
  });
}

Sound Wing(std::uint32_t seed, float from, float to) {
  Noise noise(seed);
  Svf band;
  return Render(0.12f, 0.6f, [=](float t) mutable {
    const float env = t < 0.035f ? t / 0.035f : std::exp(-(t - 0.035f) / 0.025f);
    return band.Next(noise.Next(), Glide(from, to, 0.1f, t), 1.8f).band * env;
  });
}

Sound Jump() {
  Osc tone(Wave::Triangle), over(Wave::Sine);
  return Render(0.26f, 0.6f, [=](float t) mutable {
    // A rising boing with a springy wobble.
    const float hz = Glide(260, 820, 0.14f, t) * (1.0f + 0.06f * std::sin(2 * kPi * 24 * t) * std::exp(-t / 0.08f));
    const float env = Pluck(t, 0.004f, 0.09f);
    return (tone.Next(hz) + 0.3f * over.Next(hz * 2.0f)) * env;
  });
}

Sound Land() {
  Noise noise(0x1a4d);
  OnePole low;
  Osc thud(Wave::Sine);
  return Render(0.2f, 0.93f, [=](float t) mutable {
    const float body = thud.Next(Glide(150, 55, 0.06f, t)) * Pluck(t, 0.002f, 0.055f);
    const float pat = low.Low(noise.Next(), 900) * Pluck(t, 0.001f, 0.02f);
    // Driven into a soft clip so that it stays full at low volumes.
    return SoftClip(2.2f * (body + 1.5f * pat));
  });
}

Sound Sleep() {
  Osc voice(Wave::Triangle), sub(Wave::Sine);
  Svf tone;
  return Render(1.2f, 0.55f, [=](float t) mutable {
    // A yawning glide down, with a slow drowsy vibrato and a closing filter.
    const float hz = Glide(620, 150, 1.0f, t) * (1.0f + 0.025f * std::sin(2 * kPi * 5.0f * t));
    const float env = Adsr(t, 0.08f, 0.4f, 0.6f, 0.9f, 0.3f);
    const float x = voice.Next(hz) + 0.5f * sub.Next(hz * 0.5f);
    return tone.Next(x, Glide(3000, 400, 1.1f, t), 0.9f).low * env;
  });
}

Sound Awake() {
  Noise noise(0xa3a4e);
  Osc chirp(Wave::Sine), bell(Wave::Sine), sparkle(Wave::Sine);
  Svf pop;
  return Render(0.6f, 0.65f, [=](float t) mutable {
    const float burst = pop.Next(noise.Next(), 2500, 0.8f).band * Pluck(t, 0.001f, 0.012f);
    const float rise = chirp.Next(Glide(480, 1700, 0.22f, t)) * Adsr(t, 0.01f, 0.15f, 0.5f, 0.25f, 0.1f);
    const float ring = (bell.Next(1760) + 0.4f * sparkle.Next(2637)) * Pluck(t - 0.2f, 0.005f, 0.12f);
    return 1.4f * burst + rise + 0.6f * ring;
  });
}

// A pickup: bell-like notes (midi numbers) each starting step seconds after the last.
Sound Pickup(std::initializer_list<float> notes, float step, float seconds, float tau) {
  const std::vector<float> n(notes);
  std::vector<Osc> a(n.size(), Osc(Wave::Sine)), b(n.size(), Osc(Wave::Square));
  return Render(seconds, 0.6f, [=](float t) mutable {
    float x = 0.0f;
    for (size_t i = 0; i < n.size(); ++i) {
      const float u = t - step * i;
      const float hz = NoteHz(n[i]);
      const float env = Pluck(u, 0.003f, tau);
      x += (a[i].Next(hz) + 0.12f * b[i].Next(hz)) * env;
    }
    return x;
  });
}

Sound Toxic() {
  Osc a(Wave::Saw), b(Wave::Square), wobble(Wave::Sine);
  Svf tone;
  return Render(0.75f, 0.6f, [=](float t) mutable {
    // A gulp, then a sour descending buzz, distorted.
    const float hz = Glide(240, 62, 0.6f, t) * (1.0f + 0.08f * wobble.Next(13));
    const float x = a.Next(hz) + 0.7f * b.Next(hz * 1.497f);
    const float env = Adsr(t, 0.01f, 0.2f, 0.6f, 0.55f, 0.18f);
    return SoftClip(2.0f * tone.Next(x, Glide(2500, 500, 0.7f, t), 2.5f).low) * env;
  });
}

Sound Warning() {
  Osc a(Wave::Square), b(Wave::Sine);
  Svf tone;
  return Render(0.9f, 0.35f, [=](float t) mutable {
    // Two rising siren sweeps.
    const float u = t < 0.45f ? t : t - 0.45f;
    const float hz = Glide(520, 1040, 0.4f, u);
    const float env = Adsr(u, 0.01f, 0.3f, 0.7f, 0.36f, 0.06f);
    const float x = tone.Next(a.Next(hz), 2400, 0.7f).low + 0.5f * b.Next(hz);
    return x * env;
  });
}

Sound Born() {
  Osc tone(Wave::Sine);
  return Render(0.18f, 0.32f, [=](float t) mutable {
    return tone.Next(Glide(190, 520, 0.05f, t)) * Pluck(t, 0.004f, 0.045f);
  });
}

Sound Attack() {
  Noise noise(0xa77ac);
  Osc bonk(Wave::Sine), squash(Wave::Triangle);
  Svf crunch;
  return Render(0.32f, 0.8f, [=](float t) mutable {
    const float crack = crunch.Next(noise.Next(), Glide(3500, 900, 0.08f, t), 1.5f).band * Pluck(t, 0.003f, 0.03f);
    const float hit = bonk.Next(Glide(420, 90, 0.12f, t)) * Pluck(t, 0.002f, 0.08f);
    const float pop = squash.Next(Glide(700, 1300, 0.1f, t - 0.06f)) * Pluck(t - 0.06f, 0.005f, 0.05f);
    return SoftClip(2.0f * (1.8f * crack + hit)) + 0.35f * pop;
  });
}

}  // namespace

const std::vector<Effect>& Effects() {
  static const std::vector<Effect> effects = {
      {"step1", [] { return Step(0x57e91, 1800); }},
      {"step2", [] { return Step(0x57e92, 2300); }},
      {"wing1", [] { return Wing(0x3191, 700, 2600); }},
      {"wing2", [] { return Wing(0x3192, 900, 2100); }},
      {"jump", Jump},
      {"land", Land},
      {"sleep", Sleep},
      {"awake", Awake},
      {"p1", [] { return Pickup({84, 91}, 0.035f, 0.18f, 0.05f); }},
      {"p2", [] { return Pickup({84, 88, 91}, 0.07f, 0.34f, 0.08f); }},
      {"p3", [] { return Pickup({84, 88, 91, 96, 100}, 0.06f, 0.48f, 0.1f); }},
      {"toxic", Toxic},
      {"warning", Warning},
      {"born", Born},
      {"attack", Attack},
  };
  return effects;
}

}  // namespace md
