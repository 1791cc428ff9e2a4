// The fifteen sound effects: each decodes as mono 44,100 Hz Ogg Vorbis, is clearly audible, stays under
// full scale, lasts as long as the game's use allows, and starts and ends without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data_files.h"

namespace {

struct SoundCase {
  const char* name;
  double minSeconds, maxSeconds;
};

// Footsteps and flaps repeat up to seven times a second; the pickups, "born" and the warning are
// frequent and must stay short; the sleep and wake-up sounds may linger.
const SoundCase kSounds[] = {
    {"step1", 0.03, 0.13}, {"step2", 0.03, 0.13}, {"wing1", 0.05, 0.14}, {"wing2", 0.05, 0.14},
    {"jump", 0.1, 0.3},    {"land", 0.1, 0.25},   {"sleep", 0.5, 1.5},   {"awake", 0.3, 0.8},
    {"p1", 0.1, 0.3},      {"p2", 0.2, 0.4},      {"p3", 0.3, 0.5},      {"toxic", 0.5, 1.0},
    {"warning", 0.3, 1.5}, {"born", 0.05, 0.3},   {"attack", 0.2, 0.4},
};

float PeakOf(const std::vector<float>& s, size_t from, size_t to) {
  float p = 0;
  for (size_t i = from; i < to; ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

TEST(Sounds, DecodeAudibleUnderFullScaleWithinTheirLength) {
  for (const SoundCase& c : kSounds) {
    SCOPED_TRACE(c.name);
    datatest::Audio audio;
    ASSERT_TRUE(datatest::ReadOgg(datatest::DataPath(std::string("sfx/") + c.name + ".ogg"), &audio));
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.rate, 44100);
    const double seconds = static_cast<double>(audio.Frames()) / 44100;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    const float peak = PeakOf(audio.samples, 0, audio.samples.size());
    EXPECT_GT(peak, 0.2f);
    EXPECT_LT(peak, 1.0f);
  }
}

TEST(Sounds, StartAndEndWithoutAClick) {
  for (const SoundCase& c : kSounds) {
    SCOPED_TRACE(c.name);
    datatest::Audio audio;
    ASSERT_TRUE(datatest::ReadOgg(datatest::DataPath(std::string("sfx/") + c.name + ".ogg"), &audio));
    const std::vector<float>& s = audio.samples;
    ASSERT_GT(s.size(), 400u);
    const float peak = PeakOf(s, 0, s.size());
    // The first and last samples are near silence, and the first and last 2 ms are quiet next to the
    // sound's peak: a fade, not a step.
    EXPECT_LT(std::fabs(s.front()), 0.02f);
    EXPECT_LT(std::fabs(s.back()), 0.02f);
    EXPECT_LT(PeakOf(s, 0, 22), 0.15f * peak);
    EXPECT_LT(PeakOf(s, s.size() - 88, s.size()), 0.15f * peak);
  }
}

TEST(Sounds, LandingIsMasteredLoudBecauseTheGamePlaysItQuietly) {
  datatest::Audio audio;
  ASSERT_TRUE(datatest::ReadOgg(datatest::DataPath("sfx/land.ogg"), &audio));
  EXPECT_GT(PeakOf(audio.samples, 0, audio.samples.size()), 0.85f);
}

}  // namespace
