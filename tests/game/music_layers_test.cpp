// The music layers: the trapezoid envelopes at their corners and the three layers' crossfade over the
// power level, and what reaches the music object; the beat detector on synthetic spectra (its sampling
// clock, the onset test, the decay) and once on the real third layer, played on the silent device.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bass/testing.h"
#include "music_layers.h"
#include "support/fixture.h"
#include "support/game_data.h"

namespace {

// A music object that records what the track asks of it.
struct RecordingMusic : vq::iMusic {
  std::vector<float> volumes;
  int plays = 0;
  bool fftWorks = true;
  float fftValue = 0.0f;
  void Release() override {}
  bool GetFFT(float* out) override {
    if (!fftWorks) return false;
    for (int i = 0; i < 256; ++i) out[i] = fftValue;
    return true;
  }
  void SetVolume(float v) override { volumes.push_back(v); }
  void Play() override { ++plays; }
  void Pause() override {}
  void Stop() override {}
};

// The game's three layers.
cMusicTrack First() { return cMusicTrack(-1.0f, 0.0f, 0.33f, 0.66f); }
cMusicTrack Second() { return cMusicTrack(0.0f, 0.33f, 0.66f, 1.0f); }
cMusicTrack Third() { return cMusicTrack(0.66f, 1.0f, 2.0f, 3.0f); }

float EnvelopeAt(cMusicTrack track, float power) {
  track.Update(power);
  return track.envelope;
}

TEST(MusicTrackTest, EnvelopeCornersAndOutside) {
  cMusicTrack t(0.2f, 0.4f, 0.6f, 0.8f);
  const struct {
    float power, envelope;
  } rows[] = {{-5.0f, 0}, {0.2f, 0}, {0.3f, 0.5f}, {0.4f, 1}, {0.5f, 1}, {0.6f, 1}, {0.7f, 0.5f}, {0.8f, 0}, {2.0f, 0}};
  for (const auto& row : rows) EXPECT_FLOAT_EQ(EnvelopeAt(t, row.power), row.envelope) << "power " << row.power;
  // Exactly at the corners there is no rounding in the way.
  EXPECT_EQ(EnvelopeAt(t, 0.4f), 1.0f);
  EXPECT_EQ(EnvelopeAt(t, 0.6f), 1.0f);
  EXPECT_EQ(EnvelopeAt(t, 0.2f), 0.0f);
  EXPECT_EQ(EnvelopeAt(t, 0.8f), 0.0f);
}

TEST(MusicTrackTest, ThreeLayersCrossfadeOverPower) {
  const struct {
    float power, first, second, third;
  } rows[] = {
      {0.0f, 1, 0, 0},          {0.2f, 1, 0.606f, 0},     {0.33f, 1, 1, 0}, {0.5f, 0.485f, 1, 0},
      {0.66f, 0, 1, 0},         {0.8f, 0, 0.588f, 0.412f}, {1.0f, 0, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.power);
    EXPECT_NEAR(EnvelopeAt(First(), row.power), row.first, 0.0005f);
    EXPECT_NEAR(EnvelopeAt(Second(), row.power), row.second, 0.0005f);
    EXPECT_NEAR(EnvelopeAt(Third(), row.power), row.third, 0.0005f);
  }
  // The single-precision thresholds meet exactly: both full at 0.33, only the second at 0.66.
  EXPECT_EQ(EnvelopeAt(First(), 0.33f), 1.0f);
  EXPECT_EQ(EnvelopeAt(Second(), 0.33f), 1.0f);
  EXPECT_EQ(EnvelopeAt(First(), 0.66f), 0.0f);
  EXPECT_EQ(EnvelopeAt(Third(), 0.66f), 0.0f);
}

TEST(MusicTrackTest, VolumeIsEnvelopeTimesMasterVolume) {
  RecordingMusic music;
  cMusicTrack track = Second();
  track.music = &music;
  track.Play();  // a fresh track starts silent
  EXPECT_EQ(music.plays, 1);
  track.Update(0.165f);
  track.SetVolume(0.5f);  // halves at once, without recomputing the envelope
  track.Update(0.33f);
  track.SetVolume(0.0f);
  track.Update(0.5f);
  const float half = 0.165f / 0.33f;
  EXPECT_EQ(music.volumes, (std::vector<float>{0.0f, half, half * 0.5f, 0.5f, 0.0f, 0.0f}));
}

TEST(MusicTrackTest, WithoutMusicNothingPlaysAndNoSpectrum) {
  cMusicTrack track = Third();
  track.Play();
  track.Update(1.0f);
  track.SetVolume(0.5f);
  float bins[256] = {};
  EXPECT_FALSE(track.GetFFT(bins));
  EXPECT_EQ(track.envelope, 1.0f);

  RecordingMusic failing;
  failing.fftWorks = false;
  track.music = &failing;
  EXPECT_FALSE(track.GetFFT(bins));
  failing.fftWorks = true;
  failing.fftValue = 0.25f;
  EXPECT_TRUE(track.GetFFT(bins));
  EXPECT_EQ(bins[255], 0.25f);
}

// ---- Beat detector

// A spectrum whose low band (values 1 and 2) holds e; the values around it are loud but never read.
struct Spectrum {
  float bins[256];
  explicit Spectrum(float e) {
    for (float& b : bins) b = 1000.0f;
    bins[1] = e;
    bins[2] = e;
  }
};

cBeatDetector GameDetector() { return cBeatDetector(1, 3, 5.0f); }

// Runs the detector over a low-band energy curve at a fixed frame time; returns the times of the
// frames in which `beat` was exactly 1.
template <typename Energy>
std::vector<float> Beats(cBeatDetector& d, float dt, float seconds, Energy energy, float start = 0.0f) {
  std::vector<float> beats;
  const int frames = static_cast<int>(seconds / dt + 0.5f);
  for (int f = 0; f < frames; ++f) {
    const float t = start + f * dt;
    d.Update(dt, Spectrum(energy(t)).bins);
    if (d.beat == 1.0f) beats.push_back(t);
  }
  return beats;
}

// A kick every half second from t0 on: the band jumps from 1 to 4 and dies away in about 0.15 s.
float Kicks(float t, float t0) {
  if (t < t0) return 1.0f;
  const float since = t - t0 - 0.5f * static_cast<int>((t - t0) / 0.5f);
  return since < 0.15f ? 4.0f - 20.0f * since : 1.0f;
}

TEST(BeatDetectorTest, FreshDetectorRaisesNoBeatInItsFirstTwoSamples) {
  cBeatDetector d = GameDetector();
  d.Update(0.05f, Spectrum(0.0f).bins);
  EXPECT_EQ(d.samples, 1);
  EXPECT_EQ(d.fast, 0.0f);
  d.Update(0.05f, Spectrum(1e6f).bins);
  EXPECT_EQ(d.samples, 2);
  EXPECT_EQ(d.beat, 0.0f);
  // The second sample's rise becomes the smoothed level outright.
  EXPECT_FLOAT_EQ(d.smooth, 1e6f / 3 - 1e6f / 6);
}

TEST(BeatDetectorTest, FlatInputNeverBeats) {
  for (float level : {0.0f, 0.3f, 5.0f}) {
    cBeatDetector d = GameDetector();
    EXPECT_TRUE(Beats(d, 1.0f / 60, 20.0f, [&](float) { return level; }).empty()) << level;
    EXPECT_LE(d.smooth, 1e-6f * level);  // no rise beyond rounding
  }
}

TEST(BeatDetectorTest, OneBeatPerOnsetSoonAfterIt) {
  for (float dt : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
    SCOPED_TRACE(dt);
    cBeatDetector d = GameDetector();
    const std::vector<float> beats = Beats(d, dt, 12.0f, [](float t) { return Kicks(t, 2.0f); });
    ASSERT_EQ(beats.size(), 20u);
    for (size_t i = 0; i < beats.size(); ++i) {
      const float kick = 2.0f + 0.5f * i;
      EXPECT_GE(beats[i], kick - 0.001f) << i;
      EXPECT_LE(beats[i], kick + 0.1f) << i;
    }
  }
}

TEST(BeatDetectorTest, PulseDecaysToZeroInAFifthOfASecondAndBlocksTheNextBeat) {
  cBeatDetector d = GameDetector();
  const float dt = 0.01f;
  Beats(d, dt, 2.0f, [](float) { return 1.0f; });
  d.Update(dt, Spectrum(1.0f).bins);
  while (d.timer > 0.0f) d.Update(dt, Spectrum(1.0f).bins);  // the next call samples
  d.Update(dt, Spectrum(50.0f).bins);
  ASSERT_EQ(d.beat, 1.0f);

  // A frame of no time keeps the pulse at exactly 1, so the game reacts again in that frame.
  d.Update(0.0f, nullptr);
  EXPECT_EQ(d.beat, 1.0f);

  // Ever steeper onsets meanwhile would beat at every sample, but the next beat waits until the pulse
  // has fallen to 0, a fifth of a second later (plus the wait for the next sample).
  float previous = d.beat, energy = 50.0f;
  int frames = 0;
  for (;;) {
    energy *= 2.0f;
    d.Update(dt, Spectrum(energy).bins);
    ++frames;
    if (d.beat == 1.0f) break;
    ASSERT_LT(d.beat, previous) << frames;
    ASSERT_GE(d.beat, 0.0f);
    previous = d.beat;
  }
  EXPECT_LE(previous, 5.0f * dt + 1e-6f);  // gone in the update that beat again, or before
  EXPECT_GE(frames * dt, 0.2f - 1e-4f);
  EXPECT_LE(frames * dt, 0.2f + 0.04f);
}

TEST(BeatDetectorTest, NullSpectrumDecaysAndCountsDownWithoutSampling) {
  cBeatDetector d = GameDetector();
  d.beat = 1.0f;
  d.Update(0.1f, nullptr);
  EXPECT_FLOAT_EQ(d.beat, 0.5f);
  EXPECT_FLOAT_EQ(d.timer, -0.1f);
  EXPECT_EQ(d.samples, 0);
  d.Update(0.1f, nullptr);
  EXPECT_EQ(d.beat, 0.0f);
}

TEST(BeatDetectorTest, SamplesAboutThirtyTimesASecondAtMostOncePerCall) {
  const struct {
    float dt;
    std::vector<int> sampled;  // frames, counted from 1, in the first 18
  } rows[] = {
      {0.05f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {0.01f, {1, 5, 8, 11, 15, 18}},
  };
  for (const auto& row : rows) {
    cBeatDetector d = GameDetector();
    std::vector<int> sampled;
    for (int f = 1; f <= 18; ++f) {
      const float before = d.fast;
      d.Update(row.dt, Spectrum(static_cast<float>(f * f)).bins);  // a rising band moves `fast` at every sample
      if (d.fast != before) sampled.push_back(f);
    }
    EXPECT_EQ(sampled, row.sampled) << "dt " << row.dt;
  }
}

TEST(BeatDetectorTest, LongFramesRunUpADebtThatShortFramesPayBackOneSampleEach) {
  cBeatDetector d = GameDetector();
  for (int f = 0; f < 10; ++f) d.Update(0.1f, Spectrum(1.0f).bins);
  // Ten samples were taken, one per call, so 0.67 s is owed; each 0.01 s frame pays 0.023 s of it.
  int inARow = 0;
  for (float e = 2.0f; inARow < 100; e += 1.0f) {
    const float before = d.fast;
    d.Update(0.01f, Spectrum(e).bins);
    if (d.fast == before) break;
    ++inARow;
  }
  EXPECT_GE(inARow, 28);
  EXPECT_LE(inARow, 30);
}

// The game's own third layer, played on the silent device on a driven clock, read and detected frame by
// frame as play does: a minute of play time finds the music's 120 beats a minute.
struct ThirdLayerTest : vqtest::StandInTest {};

TEST_F(ThirdLayerTest, DetectorFindsTheBeatsOfTheThirdLayerAtItsTempo) {
  vqtest::HeadlessEngine engine;
  ASSERT_TRUE(engine.Make(folder));
  plat::bass::FailDefaultDevice(true);
  plat::bass::UseDrivenClock(true);
  ASSERT_TRUE(engine.Device()->Init());
  ASSERT_TRUE(vqtest::LoadGameData(engine));

  cMusicTrack track = Third();
  track.Load("tex3");
  ASSERT_NE(track.music, nullptr);
  track.Play();
  track.Update(0.0f);  // silent at power 0: the spectrum is read before the volume
  cBeatDetector detector = GameDetector();
  const int fps = 60;
  std::vector<float> beats;
  float bins[512];
  for (int frame = 0; frame < 60 * fps; ++frame) {
    ASSERT_EQ(plat::bass::Render(44100 / fps).size(), 2u * (44100 / fps));
    ASSERT_TRUE(track.GetFFT(bins));
    detector.Update(1.0f / fps, bins);
    if (detector.beat == 1.0f) beats.push_back(static_cast<float>(frame + 1) / fps);
  }
  // 120 kicks in the minute; the one at 0 s may come before the detector can beat.
  ASSERT_GE(beats.size(), 118u);
  ASSERT_LE(beats.size(), 120u);
  std::vector<float> gaps;
  for (size_t i = 1; i < beats.size(); ++i) gaps.push_back(beats[i] - beats[i - 1]);
  for (float gap : gaps) {
    EXPECT_GE(gap, 0.45f);
    EXPECT_LE(gap, 0.55f);
  }
  std::sort(gaps.begin(), gaps.end());
  EXPECT_NEAR(gaps[gaps.size() / 2], 0.5f, 1.0f / fps);
  EXPECT_GT(detector.smooth, 0.0f);
}

}  // namespace
