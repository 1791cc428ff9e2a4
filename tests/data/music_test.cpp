// The three music layers: one length in whole bars, looping without a seam, and a third layer whose
// low band (the beat detector's spectrum bins 1 and 2) shows one clear kick on every beat at 120 beats a
// minute, measured with the audio library's Hann-windowed 512-point spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data_files.h"

namespace {

constexpr long kRate = 44100;
constexpr long kBeat = kRate / 2;  // 120 beats a minute
constexpr long kBar = 4 * kBeat;

struct MusicTest : ::testing::Test {
  static void SetUpTestSuite() {
    for (int i = 0; i < 3; ++i) {
      loaded[i] = datatest::ReadOgg(datatest::DataPath("sfx/tex" + std::to_string(i + 1) + ".ogg"), &layers[i]);
    }
  }
  void SetUp() override {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(loaded[i]) << "tex" << i + 1;
  }
  static datatest::Audio layers[3];
  static bool loaded[3];
};
datatest::Audio MusicTest::layers[3];
bool MusicTest::loaded[3];

// The low-band energy the game's detector reads: the mean of bins 1 and 2.
float LowBand(const std::vector<float>& mono, long end) {
  const std::vector<float> bins = datatest::Spectrum512(mono, end);
  return (bins[1] + bins[2]) / 2;
}

TEST_F(MusicTest, LayersShareOneLengthOfWholeBarsInStereo) {
  const long frames = layers[0].Frames();
  for (const datatest::Audio& a : layers) {
    EXPECT_EQ(a.channels, 2);
    EXPECT_EQ(a.rate, kRate);
    EXPECT_EQ(a.Frames(), frames);
  }
  EXPECT_EQ(frames % kBar, 0);
  EXPECT_GE(frames, 30 * kRate);
  EXPECT_LE(frames, 40 * kRate);
}

TEST_F(MusicTest, LoopPointHasNoDiscontinuity) {
  // The step across the loop point, judged like every other step of the track: its second difference
  // (how far the sample leaves the line through the two before it) is no larger than is usual there.
  for (int layer = 0; layer < 3; ++layer) {
    const datatest::Audio& a = layers[layer];
    const long n = a.Frames();
    for (int c = 0; c < a.channels; ++c) {
      SCOPED_TRACE("tex" + std::to_string(layer + 1) + " channel " + std::to_string(c));
      auto at = [&](long i) { return a.samples[static_cast<size_t>(((i % n) + n) % n) * a.channels + c]; };
      std::vector<float> second;
      for (long i = 2; i < n; ++i) second.push_back(std::fabs(at(i) - 2 * at(i - 1) + at(i - 2)));
      std::nth_element(second.begin(), second.begin() + second.size() * 999 / 1000, second.end());
      const float usual = second[second.size() * 999 / 1000];
      for (long i = n; i < n + 2; ++i) {
        EXPECT_LE(std::fabs(at(i) - 2 * at(i - 1) + at(i - 2)), usual);
      }
    }
  }
}

// The game's beat detector, run at 60 frames a second over the loop (firstBin 1, lastBin 3, decay 5).
struct Detector {
  float timer = 0, mid = 0, fast = 0, smooth = 0, beat = 0;
  int samples = 0;
  void Update(float dt, float e) {
    if (beat > 0) beat = std::max(0.0f, beat - 5.0f * dt);
    if (timer <= 0) {
      if (samples == 0) {
        samples = 1;
        fast = mid = e;
      } else {
        fast = (2 * fast + e) / 3;
        mid = (5 * mid + e) / 6;
        const float d = std::max(fast - mid, 0.0f);
        smooth = (19 * smooth + d) / 20;
        if (samples == 1) {
          samples = 2;
          smooth = d;
        } else if (d > 2 * smooth && beat <= 0) {
          beat = 1.0f;
        }
      }
      timer += 0.033f;
    }
    timer -= dt;
  }
};

TEST_F(MusicTest, DetectorFindsOneBeatPerKickAtTheTempo) {
  const std::vector<float> mono = layers[2].Mono();
  const long n = static_cast<long>(mono.size());
  Detector detector;
  const float dt = 1.0f / 60;
  std::vector<double> beats;
  // Two rounds of the loop; the second one counts.
  const long frames = 2 * n * 60 / kRate;
  for (long f = 0; f < frames; ++f) {
    const long pos = f * kRate / 60;
    detector.Update(dt, LowBand(mono, pos));
    if (detector.beat == 1.0f && pos >= n) beats.push_back(static_cast<double>(pos - n) / kRate);
  }
  const long kicks = n / kBeat;
  EXPECT_EQ(static_cast<long>(beats.size()), kicks);
  for (double t : beats) {
    // Each beat follows a kick within a few detector samples.
    const double sinceKick = std::fmod(t, 0.5);
    EXPECT_LE(sinceKick, 0.12) << "beat at " << t << " s";
  }
}

TEST_F(MusicTest, KicksRiseClearlyAndDecaySlowlyInTheLowBand) {
  const std::vector<float> mono = layers[2].Mono();
  const long n = static_cast<long>(mono.size());
  const long step = kRate / 200;  // 5 ms
  std::vector<float> rises;
  for (long k = 0; k < n / kBeat; ++k) {
    SCOPED_TRACE("kick " + std::to_string(k));
    const long t0 = k * kBeat;
    float floor = 1e9f, peak = 0;
    long peakAt = t0;
    for (long t = t0 - kRate / 10; t <= t0; t += step) floor = std::min(floor, LowBand(mono, t));
    for (long t = t0; t <= t0 + kRate / 10; t += step) {
      const float e = LowBand(mono, t);
      if (e > peak) {
        peak = e;
        peakAt = t;
      }
    }
    const float rise = peak - floor;
    rises.push_back(rise);
    EXPECT_GE(rise, 0.15f);
    EXPECT_LE(rise, 0.5f);
    // 40 ms after its peak the kick still holds more than a third of its rise.
    EXPECT_GT(LowBand(mono, peakAt + kRate * 40 / 1000) - floor, rise / 3);
    // Between this kick's decay and the next kick, nothing in the band rises by half as much.
    float lowest = 1e9f;
    for (long t = t0 + kRate / 5; t < t0 + kBeat - kRate / 100; t += step) {
      const float e = LowBand(mono, t);
      lowest = std::min(lowest, e);
      EXPECT_LT(e - lowest, 0.5f * rise) << "onset at " << static_cast<double>(t) / kRate << " s";
    }
  }
  std::sort(rises.begin(), rises.end());
  const float median = rises[rises.size() / 2];
  EXPECT_GE(median, 0.2f);
  EXPECT_LE(median, 0.4f);
}

}  // namespace
