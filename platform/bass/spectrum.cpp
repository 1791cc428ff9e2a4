// Spectrum data: the Hann-windowed real FFT (kissfft) of a channel's most recent frames at the point
// being heard, mixed to mono and before its volume and pan, as linear magnitudes scaled by
// 2 / (sum of the window), so that a full-scale sine at a bin centre reads 1.0.
#include <kissfft/kiss_fftr.h>

#include <algorithm>
#include <cmath>

#include "bass/internal.h"

namespace plat::bass {
namespace {

constexpr int kMaxSize = 2048;

// The history frame that is being heard now. Between two mixes of a threaded output the point moves on
// with the clock through the frames of the latest mix, which the device plays in that time.
QWORD HeardEnd(const State& st, const Channel& c) {
  QWORD recent = c.histRecent;
  if (st.driven) return c.histWrite;
  Clock::time_point now = st.paused ? st.pausedAt : Clock::now();
  double frames = std::chrono::duration<double>(now - st.lastMix).count() * st.outRate;
  QWORD moved = frames <= 0 ? 0 : (QWORD)std::min<double>(frames, (double)recent);
  return c.histWrite - recent + moved;
}

}  // namespace

bool Spectrum(DWORD handle, DWORD length, float* out, DWORD* bytes) {
  int which;
  switch (length & ~(DWORD)BASS_DATA_FFT_NOWINDOW) {
    case BASS_DATA_FFT512: which = 0; break;
    case BASS_DATA_FFT1024: which = 1; break;
    case BASS_DATA_FFT2048: which = 2; break;
    default: return false;
  }
  if (!out) return false;
  const int n = 512 << which;
  float in[kMaxSize];
  kiss_fftr_state* cfg;
  State& st = S();
  {
    std::lock_guard<std::mutex> lock(st.lock);
    Channel* c = LookupChannel(handle);
    if (!c) return false;
    QWORD end = HeardEnd(st, *c);
    // Frames before the start of the playback are silence, and so are any the history no longer holds
    // (only when a device hands out buffers far larger than asked for).
    QWORD oldest = c->histWrite > kHistory ? c->histWrite - kHistory : 0;
    for (int j = 0; j < n; ++j) {
      QWORD back = (QWORD)(n - j);
      bool held = back <= end && end - back >= oldest;
      in[j] = held ? c->history[(end - back) & (kHistory - 1)] : 0.0f;
    }
    *bytes = (DWORD)n * SourceChans(*c) * 2;
    if (!st.fft[which]) st.fft[which].reset(kiss_fftr_alloc(n, 0, nullptr, nullptr));
    cfg = st.fft[which].get();
  }
  if (!cfg) return false;
  double sum = 0;
  if (length & BASS_DATA_FFT_NOWINDOW) {
    sum = n;
  } else {
    for (int j = 0; j < n; ++j) {
      float w = (float)(0.5 - 0.5 * std::cos(2.0 * M_PI * j / n));  // periodic Hann
      in[j] *= w;
      sum += w;
    }
  }
  kiss_fft_cpx bins[kMaxSize / 2 + 1];
  kiss_fftr(cfg, in, bins);
  float scale = (float)(2.0 / sum);
  for (int k = 0; k < n / 2; ++k) out[k] = std::hypot(bins[k].r, bins[k].i) * scale;
  return true;
}

}  // namespace plat::bass
