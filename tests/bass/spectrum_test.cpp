// Spectrum data: a tone at a bin centre reads about 1.0 in its bin, the data comes before the channel's
// volume and pan, silence and the start of a playback read zeros, and bad handles fail.
#include <algorithm>
#include <cmath>

#include "fixture.h"

namespace basstest {
namespace {

using SpectrumTest = BassTest;

TEST_F(SpectrumTest, ToneAtABinCentrePeaksThereAtFullScale) {
  const int bins[] = {2, 10, 100};
  for (int bin : bins) {
    std::string name = "bin" + std::to_string(bin);
    plat::bass::SetPcmFile(name, Tone(bin * 44100.0 / 512, kRate), kRate, 1);
    HSTREAM s = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, 0);
    BASS_ChannelPlay(s, FALSE);
    plat::bass::Render(2000);
    float fft[256];
    ASSERT_EQ(BASS_ChannelGetData(s, fft, BASS_DATA_FFT512), 512u * 2);
    EXPECT_EQ(std::max_element(fft, fft + 256) - fft, bin);
    EXPECT_NEAR(fft[bin], 1.0f, 1e-3);
    EXPECT_NEAR(fft[bin + 1], 0.5f, 1e-3);  // the Hann window's neighbours
    EXPECT_NEAR(fft[bin + 5], 0.0f, 1e-3);
    BASS_StreamFree(s);
  }
}

TEST_F(SpectrumTest, DataIsTakenBeforeVolumeAndPan) {
  plat::bass::SetPcmFile("tone", Tone(10 * 44100.0 / 512, kRate, kRate, 2, 0.5f), kRate, 2);
  HSTREAM s = BASS_StreamCreateFile(FALSE, "tone", 0, 0, 0);
  BASS_ChannelPlay(s, FALSE);
  plat::bass::Render(1024);
  float loud[256], quiet[256];
  BASS_ChannelGetData(s, loud, BASS_DATA_FFT512);
  BASS_ChannelSetAttributes(s, kRate, 0, -100);
  std::vector<float> out = plat::bass::Render(512);
  EXPECT_EQ(Peak(out), 0.0f);  // nothing heard,
  BASS_ChannelGetData(s, quiet, BASS_DATA_FFT512);
  EXPECT_NEAR(quiet[10], 0.5f, 1e-3);  // yet the spectrum is the same
  for (int k = 0; k < 256; ++k) EXPECT_NEAR(quiet[k], loud[k], 1e-4) << k;
}

TEST_F(SpectrumTest, SilenceAndTheStartOfAPlaybackReadZeros) {
  plat::bass::SetPcmFile("tone", Tone(861.328125, kRate), kRate, 1);
  HSTREAM s = BASS_StreamCreateFile(FALSE, "tone", 0, 0, 0);
  float fft[256];
  ASSERT_NE(BASS_ChannelGetData(s, fft, BASS_DATA_FFT512), 0xFFFFFFFFu);  // not yet played
  EXPECT_EQ(*std::max_element(fft, fft + 256), 0.0f);
  BASS_ChannelPlay(s, FALSE);
  plat::bass::Render(128);  // a quarter window so far: the rest is silence
  BASS_ChannelGetData(s, fft, BASS_DATA_FFT512);
  EXPECT_GT(fft[10], 0.01f);
  EXPECT_LT(fft[10], 0.5f);
  BASS_ChannelStop(s);
  float again[256];
  EXPECT_NE(BASS_ChannelGetData(s, again, BASS_DATA_FFT512), 0xFFFFFFFFu);  // a stopped stream keeps its last
  EXPECT_EQ(std::vector<float>(fft, fft + 256), std::vector<float>(again, again + 256));
}

TEST_F(SpectrumTest, BadHandlesAndLengthsFail) {
  float fft[1024];
  EXPECT_EQ(BASS_ChannelGetData(0, fft, BASS_DATA_FFT512), 0xFFFFFFFFu);
  EXPECT_EQ(BASS_ChannelGetData(0x12345678, fft, BASS_DATA_FFT512), 0xFFFFFFFFu);
  plat::bass::SetPcmFile("tone", Tone(441, kRate), kRate, 1);
  HSTREAM s = BASS_StreamCreateFile(FALSE, "tone", 0, 0, 0);
  EXPECT_EQ(BASS_ChannelGetData(s, fft, 1234), 0xFFFFFFFFu);
  EXPECT_NE(BASS_ChannelGetData(s, fft, BASS_DATA_FFT2048), 0xFFFFFFFFu);
  BASS_StreamFree(s);
  EXPECT_EQ(BASS_ChannelGetData(s, fft, BASS_DATA_FFT512), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace basstest
