// The audio mixer's cost: 32 sample channels at assorted pitches and pans plus 3 looping streams, mixed
// for 10 seconds of audio on the silent device's driven clock. Reports the time taken as a fraction of
// the 10 seconds of real time (target: under 1 % of one core).
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "bass/bass.h"
#include "bass/testing.h"

namespace {

constexpr DWORD kRate = 44100;
constexpr DWORD kSeconds = 10;

std::vector<float> Tone(double hz, DWORD frames, DWORD chans) {
  std::vector<float> v(frames * chans);
  for (DWORD i = 0; i < frames; ++i)
    for (DWORD c = 0; c < chans; ++c) v[i * chans + c] = 0.2f * (float)std::sin(2.0 * M_PI * hz * (i + 7 * c) / kRate);
  return v;
}

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

void BM_Mix32SamplesAnd3Streams(benchmark::State& state) {
  plat::bass::UseDrivenClock(true);
  BASS_Init(0, kRate, 0, nullptr, nullptr);
  // Four sound effects, two mono and two stereo, eight playbacks each.
  std::vector<HSAMPLE> samples;
  for (int i = 0; i < 4; ++i) {
    std::string name = "fx" + std::to_string(i);
    DWORD chans = 1 + (DWORD)(i & 1);
    DWORD rate = i < 2 ? kRate : 22050;
    plat::bass::SetPcmFile(name, Tone(220.0 * (i + 1), rate / 2, chans), rate, chans);
    samples.push_back(BASS_SampleLoad(FALSE, name.c_str(), 0, 0, 16, BASS_SAMPLE_LOOP));
  }
  for (int k = 0; k < 32; ++k) {
    HSAMPLE s = samples[(size_t)k % 4];
    BASS_SAMPLE info;
    BASS_SampleGetInfo(s, &info);
    HCHANNEL c = BASS_SampleGetChannel(s, FALSE);
    BASS_ChannelPlay(c, FALSE);
    BASS_ChannelSetAttributes(c, (int)std::lround(info.freq * (0.5 + k / 20.0)), 40 + k, -100 + k * 200 / 31);
  }
  // Three looping music layers, stereo, four seconds each.
  for (int i = 0; i < 3; ++i) {
    std::string name = "music" + std::to_string(i);
    plat::bass::SetPcmFile(name, Tone(110.0 * (i + 1), 4 * kRate, 2), kRate, 2);
    HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_SAMPLE_LOOP);
    BASS_ChannelPlay(h, FALSE);
    BASS_ChannelSetAttributes(h, (int)kRate, 100 - 30 * i, 0);
  }
  double cpu = 0;
  for (auto _ : state) {
    double start = ThreadSeconds();
    std::vector<float> out = plat::bass::Render(kSeconds * kRate);
    benchmark::DoNotOptimize(out.data());
    cpu += ThreadSeconds() - start;
  }
  // Processor time per iteration over the audio's duration: the share of one core the mixing takes.
  state.counters["percent_of_one_core"] = 100.0 * cpu / ((double)kSeconds * (double)state.iterations());
  plat::bass::Reset();
}

}  // namespace

BENCHMARK(BM_Mix32SamplesAnd3Streams)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
