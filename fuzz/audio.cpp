// A sound or music file as the audio stand-in meets it: loaded as a sample (decoded whole) and opened
// as a looping stream that the silent device, on its driven clock, plays through and past its end,
// with the spectrum read as the game reads it. Whatever the bytes, what reaches the output is finite
// and within [-1, 1], and every handle made can be freed.
#include <cmath>
#include <string>
#include <vector>

#include "bass/bass.h"
#include "bass/testing.h"
#include "scratch.h"

namespace {

constexpr DWORD kOutputRate = 44100;
constexpr DWORD kChunk = 4096;
constexpr DWORD kMaxFrames = 5 * kOutputRate;  // output frames played of one stream at most

void Start() {
  static bool started = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    plat::bass::UseDrivenClock(true);
    if (!BASS_Init(0, kOutputRate, 0, nullptr, nullptr)) vqfuzz::Fail("the silent device does not start");
    return true;
  }();
  (void)started;
}

void CheckOutput(const std::vector<float>& out) {
  for (float v : out) VQFUZZ_CHECK(std::isfinite(v) && v >= -1.0f && v <= 1.0f);
}

void CheckSpectrum(DWORD handle) {
  float bins[256];
  if (BASS_ChannelGetData(handle, bins, BASS_DATA_FFT512) == 0xFFFFFFFFu) return;
  for (float v : bins) VQFUZZ_CHECK(std::isfinite(v) && v >= 0.0f);
}

void Sample(const std::string& path) {
  HSAMPLE sample = BASS_SampleLoad(FALSE, path.c_str(), 0, 0, 8, 0);
  if (sample == 0) return;
  BASS_SAMPLE info{};
  VQFUZZ_CHECK(BASS_SampleGetInfo(sample, &info));
  VQFUZZ_CHECK(info.freq >= 1 && info.freq <= 192000);
  VQFUZZ_CHECK(info.chans == 1 || info.chans == 2);
  VQFUZZ_CHECK(info.length > 0 && info.length % (info.chans * 2) == 0);
  HCHANNEL channel = BASS_SampleGetChannel(sample, FALSE);
  VQFUZZ_CHECK(channel != 0);
  VQFUZZ_CHECK(BASS_ChannelPlay(channel, FALSE));
  CheckOutput(plat::bass::Render(kChunk));
  VQFUZZ_CHECK(BASS_SampleFree(sample));
}

void Stream(const std::string& path) {
  HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_SAMPLE_LOOP);
  if (stream == 0) return;
  BASS_CHANNELINFO info{};
  VQFUZZ_CHECK(BASS_ChannelGetInfo(stream, &info));
  VQFUZZ_CHECK(info.freq >= 1 && info.freq <= 192000);
  VQFUZZ_CHECK(info.chans == 1 || info.chans == 2);
  // Through the end twice, so the loop's restart is met, unless the stream gives up first.
  const QWORD bytes = BASS_ChannelGetLength(stream);
  QWORD frames = kMaxFrames;
  if (bytes != (QWORD)-1) {
    const double seconds = (double)(bytes / (info.chans * 2)) / info.freq;
    if (2.0 * seconds * kOutputRate + kChunk < (double)frames) frames = (QWORD)(2.0 * seconds * kOutputRate) + kChunk;
  }
  VQFUZZ_CHECK(BASS_ChannelPlay(stream, FALSE));
  for (QWORD done = 0; done < frames && BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED; done += kChunk) {
    CheckOutput(plat::bass::Render(kChunk));
    CheckSpectrum(stream);
  }
  VQFUZZ_CHECK(BASS_StreamFree(stream));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Start();
  const std::string path = vqfuzz::WriteInput("sound.ogg", data, size);
  Sample(path);
  Stream(path);
  return 0;
}
