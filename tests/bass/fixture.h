// Shared pieces of the audio stand-in's tests: a fixture on the driven silent device, synthetic tones,
// Ogg Vorbis files written at run time, and a tiny tracker module.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bass/bass.h"
#include "bass/testing.h"
#include "support/files.h"
#include "support/fixture.h"

namespace basstest {

constexpr DWORD kRate = 44100;

// A sine of `frames` frames at `hz`, amplitude `amp`, in `chans` interleaved channels.
std::vector<float> Tone(double hz, DWORD frames, DWORD rate = kRate, DWORD chans = 1, float amp = 1.0f);

// Encodes interleaved floats as an Ogg Vorbis file; returns its path under the test output folder.
std::string WriteOgg(const std::string& name, const std::vector<float>& pcm, DWORD rate, DWORD chans);
std::string WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes);
using vqtest::ReadBytes;

// A one-pattern ProTracker module that plays one looping square-wave note.
std::vector<unsigned char> TinyModule();

// Largest absolute value of every `stride`-th float starting at `offset`.
float Peak(const std::vector<float>& v, size_t offset = 0, size_t stride = 1);

// The driven silent device, started for each test and everything reset after it.
struct BassTest : vqtest::StandInTest {
  void SetUp() override {
    StandInTest::SetUp();
    plat::bass::UseDrivenClock(true);
    ASSERT_TRUE(BASS_Init(0, kRate, 0, nullptr, nullptr));
  }
};

}  // namespace basstest
