// The mixer: attributes stored exactly as set and limited only when mixed, the playback limit with the
// longest-playing replacement, stale handles, mono sources before the pan, resampling, settings made
// right after a play, pausing a channel, and slides.
#include <cmath>

#include "fixture.h"

namespace basstest {
namespace {

// The source is a constant 0.5, so an output value shows directly what gain the mixer applied,
// whatever the position.
struct MixerTest : BassTest {
  void SetUp() override {
    BassTest::SetUp();
    plat::bass::SetPcmFile("dc", std::vector<float>(kRate, 0.5f), kRate, 1);
    // The 16 is the sample's playback limit, read back as info.max in the sample info test.
    sample = BASS_SampleLoad(FALSE, "dc", 0, 0, 16, 0);
    ASSERT_NE(sample, 0u);
  }
  // Opens a new playback with the default attributes: the sample's own rate, volume 100 and pan 0.
  // Past the limit it replaces an older one.
  HCHANNEL Play() {
    HCHANNEL c = BASS_SampleGetChannel(sample, FALSE);
    EXPECT_TRUE(BASS_ChannelPlay(c, FALSE));
    return c;
  }
  HSAMPLE sample = 0;
};

// Signed, so that -1 can be written as it is although the library hands frequency and volume back
// as DWORD.
struct Triple {
  int freq, volume, pan;
};

TEST_F(MixerTest, AttributesAreStoredExactlyAsSet) {
  HCHANNEL c = Play();
  DWORD f, v;
  int p;
  ASSERT_TRUE(BASS_ChannelGetAttributes(c, &f, &v, &p));
  EXPECT_EQ(f, kRate);
  EXPECT_EQ(v, 100u);
  EXPECT_EQ(p, 0);
  // Out-of-range values as the game makes them: loud landings, pans past the edge, 50 Hz, -1, -101.
  const Triple cases[] = {{44100, 260, -108}, {50, 50, -30}, {48510, -1, -101}, {1, 0, 100}, {400000, 33, 92}};
  for (const Triple& t : cases) {
    ASSERT_TRUE(BASS_ChannelSetAttributes(c, t.freq, t.volume, t.pan));
    ASSERT_TRUE(BASS_ChannelGetAttributes(c, &f, &v, &p));
    EXPECT_EQ((int)f, t.freq);
    // A volume of -1 comes back as the largest DWORD, and the cast turns it into -1 again.
    EXPECT_EQ((int)v, t.volume);
    EXPECT_EQ(p, t.pan);
    // Get-modify-set of one value keeps the other two.
    ASSERT_TRUE(BASS_ChannelSetAttributes(c, (int)f, 50, p));
    ASSERT_TRUE(BASS_ChannelGetAttributes(c, &f, &v, &p));
    EXPECT_EQ((int)f, t.freq);
    EXPECT_EQ(v, 50u);
    EXPECT_EQ(p, t.pan);
  }
}

TEST_F(MixerTest, VolumeAndPanAreLimitedWhenMixed) {
  HCHANNEL c = Play();
  // Volume acts as 0 to 100 and pan as -100 to 100, and the pan lowers the far side alone: at pan
  // 50 the left gets 0.5 * 0.5 = 0.25 while the right keeps 0.5.
  struct Case {
    int volume, pan;
    float left, right;
  } cases[] = {{100, 0, 0.5f, 0.5f}, {260, 0, 0.5f, 0.5f}, {-1, 0, 0, 0},          {50, 0, 0.25f, 0.25f},
               {100, -108, 0.5f, 0}, {100, 100, 0, 0.5f}, {100, 50, 0.25f, 0.5f}, {100, -101, 0.5f, 0}};
  for (const Case& k : cases) {
    BASS_ChannelSetAttributes(c, kRate, k.volume, k.pan);
    std::vector<float> out = plat::bass::Render(64);
    // The output is interleaved stereo, so entries 100 and 101 are the left and right of frame 50.
    EXPECT_NEAR(out[100], k.left, 1e-6) << k.volume << " " << k.pan;
    EXPECT_NEAR(out[101], k.right, 1e-6) << k.volume << " " << k.pan;
  }
}

TEST_F(MixerTest, StereoSourceKeepsItsSidesAndPansByBalance) {
  std::vector<float> lr;
  // Opposite signs and different sizes on the two sides, so mixing them together or swapping them
  // would show.
  for (int i = 0; i < 1000; ++i) lr.insert(lr.end(), {0.25f, -0.5f});
  plat::bass::SetPcmFile("lr", lr, kRate, 2);
  HSAMPLE s = BASS_SampleLoad(FALSE, "lr", 0, 0, 1, 0);
  HCHANNEL c = BASS_SampleGetChannel(s, FALSE);
  BASS_ChannelPlay(c, FALSE);
  // A pan of -50 keeps the left at 0.25 and halves the right from -0.5 to -0.25.
  BASS_ChannelSetAttributes(c, kRate, 100, -50);
  std::vector<float> out = plat::bass::Render(16);
  EXPECT_NEAR(out[10], 0.25f, 1e-6);
  EXPECT_NEAR(out[11], -0.25f, 1e-6);
}

TEST_F(MixerTest, SettingsRightAfterPlayApplyBeforeTheFirstSample) {
  HCHANNEL c = BASS_SampleGetChannel(sample, FALSE);
  BASS_ChannelPlay(c, FALSE);
  BASS_ChannelSetAttributes(c, kRate, 0, 0);
  // Compared with exactly zero over the whole block, so a single frame mixed at the starting
  // volume of 100 would fail.
  EXPECT_EQ(Peak(plat::bass::Render(512)), 0.0f);
}

TEST_F(MixerTest, SixteenPlaybacksThenTheLongestPlayingGivesWay) {
  std::vector<HCHANNEL> c;
  for (int i = 0; i < 16; ++i) {
    c.push_back(Play());
    // Ten frames between starts give the playbacks different ages: by the end the first has played
    // 160 frames and the last 10.
    plat::bass::Render(10);
  }
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < i; ++j) ASSERT_NE(c[i], c[j]);
  // Asking for a new channel alone gives 0 at the limit, whereas the FALSE used in Play lets an
  // old one be replaced.
  EXPECT_EQ(BASS_SampleGetChannel(sample, TRUE), 0u);  // only a new one: none left
  HCHANNEL seventeenth = Play();
  ASSERT_NE(seventeenth, 0u);
  DWORD f, v;
  int p;
  EXPECT_FALSE(BASS_ChannelGetAttributes(c[0], &f, &v, &p));  // the first playback was replaced
  EXPECT_FALSE(BASS_ChannelSetAttributes(c[0], 1, 1, 1));
  for (int i = 1; i < 16; ++i) EXPECT_EQ(BASS_ChannelIsActive(c[i]), (DWORD)BASS_ACTIVE_PLAYING) << i;
  EXPECT_EQ(BASS_ChannelIsActive(seventeenth), (DWORD)BASS_ACTIVE_PLAYING);
  std::vector<float> out = plat::bass::Render(16);
  EXPECT_NEAR(out[0], 1.0f, 1e-6);  // 16 x 0.5, limited at full scale
  ASSERT_TRUE(BASS_SampleStop(sample));
  // The list still includes the replaced first handle, which must not report as playing either.
  for (HCHANNEL h : c) EXPECT_NE(BASS_ChannelIsActive(h), (DWORD)BASS_ACTIVE_PLAYING);
}

TEST_F(MixerTest, StaleHandlesNeverActOnANewPlayback) {
  plat::bass::SetPcmFile("short", std::vector<float>(100, 0.5f), kRate, 1);
  // A limit of one playback forces the second channel to take over the first one's slot.
  HSAMPLE s = BASS_SampleLoad(FALSE, "short", 0, 0, 1, 0);
  HCHANNEL first = BASS_SampleGetChannel(s, FALSE);
  BASS_ChannelPlay(first, FALSE);
  // 512 frames run well past the sample's 100.
  plat::bass::Render(512);  // plays to its end; the handle stays valid until the slot is reused
  EXPECT_EQ(BASS_ChannelIsActive(first), (DWORD)BASS_ACTIVE_STOPPED);
  EXPECT_TRUE(BASS_ChannelSetAttributes(first, kRate, 100, 0));
  HCHANNEL second = BASS_SampleGetChannel(s, FALSE);
  ASSERT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_FALSE(BASS_ChannelSetAttributes(first, kRate, 7, 0));
  EXPECT_FALSE(BASS_ChannelPlay(first, FALSE));
  DWORD f, v;
  int p;
  ASSERT_TRUE(BASS_ChannelGetAttributes(second, &f, &v, &p));
  // Still the default 100, so the 7 sent through the stale handle did not reach the new playback.
  EXPECT_EQ(v, 100u);
  // Freed objects and handles from an earlier session are invalid too.
  ASSERT_TRUE(BASS_SampleFree(s));
  EXPECT_FALSE(BASS_ChannelPlay(second, FALSE));
  EXPECT_FALSE(BASS_SampleGetInfo(s, nullptr));
  HCHANNEL old = Play();
  // Ends the session with a playback still open; its handle must stay invalid after the library
  // starts again.
  ASSERT_TRUE(BASS_Free());
  ASSERT_TRUE(BASS_Init(0, kRate, 0, nullptr, nullptr));
  EXPECT_FALSE(BASS_ChannelGetAttributes(old, &f, &v, &p));
  EXPECT_FALSE(BASS_ChannelPlay(0, FALSE));
}

TEST_F(MixerTest, FrequencyResamplesToTheOutputRate) {
  // Rendering 4410 frames is a tenth of a second, so the source should move by a tenth of freq:
  // 22050 gives 2205 and 50 gives 5. A frequency of 0 holds the position still.
  struct Case {
    int freq;
    QWORD frames;
  } cases[] = {{22050, 2205}, {44100, 4410}, {88200, 8820}, {50, 5}, {0, 0}};
  for (const Case& k : cases) {
    HCHANNEL c = Play();
    BASS_ChannelSetAttributes(c, k.freq, 100, 0);
    plat::bass::Render(4410);
    // The position has moved by freq / 44100 source frames per output frame (2 bytes each).
    EXPECT_NEAR((double)BASS_ChannelGetPosition(c) / 2, (double)k.frames, 1.0) << k.freq;
    // Ends this playback before the next case opens its own. Even at 88200 it has used 8820 of the
    // 44100 frames, so no case reaches the sample's end.
    BASS_ChannelStop(c);
  }
}

TEST_F(MixerTest, PausedChannelHoldsItsPositionAndLoopFlagRepeatsASample) {
  plat::bass::SetPcmFile("ramp", Tone(441, 1000), kRate, 1);
  HSAMPLE s = BASS_SampleLoad(FALSE, "ramp", 0, 0, 2, 0);
  HCHANNEL c = BASS_SampleGetChannel(s, FALSE);
  BASS_ChannelPlay(c, FALSE);
  plat::bass::Render(300);
  ASSERT_TRUE(BASS_ChannelPause(c));
  EXPECT_EQ(BASS_ChannelIsActive(c), (DWORD)BASS_ACTIVE_PAUSED);
  plat::bass::Render(300);
  // 300 frames of 2 bytes each; the 300 rendered during the pause add nothing.
  EXPECT_EQ(BASS_ChannelGetPosition(c), 600u);
  BASS_ChannelPlay(c, FALSE);
  BASS_CHANNELINFO info;
  ASSERT_TRUE(BASS_ChannelGetInfo(c, &info));
  EXPECT_EQ(info.flags & BASS_SAMPLE_LOOP, 0u);
  // The current flags are read first and passed back with the loop bit added, so the others are
  // kept.
  ASSERT_TRUE(BASS_ChannelSetFlags(c, info.flags | BASS_SAMPLE_LOOP));
  plat::bass::Render(5000);
  EXPECT_EQ(BASS_ChannelIsActive(c), (DWORD)BASS_ACTIVE_PLAYING);
  // 5300 frames into a sample of 1000 is five full rounds and 300 more, so the position is again
  // 600 bytes.
  EXPECT_EQ(BASS_ChannelGetPosition(c), 2u * ((300 + 5000) % 1000));
  BASS_ChannelSetFlags(c, 0);
  // From frame 300 there are 700 left, so without the loop flag 1000 frames carry it past the end.
  plat::bass::Render(1000);
  EXPECT_EQ(BASS_ChannelIsActive(c), (DWORD)BASS_ACTIVE_STOPPED);
}

TEST_F(MixerTest, SlidesMoveTheStoredValuesToTheirTargets) {
  HCHANNEL c = Play();
  // The -1 leaves the frequency alone, which is why its bit is missing from the sliding mask
  // below. The slide lasts 100 ms, or 4410 frames.
  ASSERT_TRUE(BASS_ChannelSlideAttributes(c, -1, 0, 100, 100));
  EXPECT_EQ(BASS_ChannelIsSliding(c), (DWORD)(BASS_SLIDE_VOL | BASS_SLIDE_PAN));
  plat::bass::Render(2205);
  DWORD f, v;
  int p;
  BASS_ChannelGetAttributes(c, &f, &v, &p);
  EXPECT_EQ(f, kRate);
  // Half of the slide has passed, so the volume is near the middle of 100 to 0; the margin allows
  // for a slide that moves in steps.
  EXPECT_NEAR((int)v, 50, 12);
  plat::bass::Render(2205);
  BASS_ChannelGetAttributes(c, &f, &v, &p);
  // After the second half the targets must be met exactly, with no remainder from the steps.
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(p, 100);
  EXPECT_EQ(BASS_ChannelIsSliding(c), 0u);
}

TEST_F(MixerTest, SampleInfoAndCreatedSamples) {
  BASS_SAMPLE info;
  ASSERT_TRUE(BASS_SampleGetInfo(sample, &info));
  EXPECT_EQ(info.freq, kRate);
  EXPECT_EQ(info.max, 16u);
  EXPECT_EQ(info.chans, 1u);
  // The length is in bytes of 16-bit samples, 88200 for one second, although the source was given
  // as floats.
  EXPECT_EQ(info.length, 2u * kRate);
  // 400 bytes are 200 mono samples of 16 bits. The buffer is filled before BASS_SampleCreateDone
  // turns it into a sample.
  auto* data = static_cast<int16_t*>(BASS_SampleCreate(400, 22050, 1, BASS_SAMPLE_MONO));
  ASSERT_NE(data, nullptr);
  // 16384 out of 32768 is 0.5 at full volume. Since all values are equal, the resampling from
  // 22050 Hz does not change it.
  for (int i = 0; i < 200; ++i) data[i] = 16384;
  HSAMPLE made = BASS_SampleCreateDone();
  ASSERT_NE(made, 0u);
  HCHANNEL c = BASS_SampleGetChannel(made, FALSE);
  BASS_ChannelPlay(c, FALSE);
  EXPECT_NEAR(plat::bass::Render(8)[4], 0.5f, 1e-6);
  EXPECT_EQ(BASS_SampleCreateDone(), 0u);  // nothing being created
}

}  // namespace
}  // namespace basstest
