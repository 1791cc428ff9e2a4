// The mixer: every playing channel resampled (linear interpolation, 32.32 fixed-point position) to the
// output rate, its pre-volume mono sound kept for the spectrum, then added with its volume and pan.
// Runs on the audio thread under the state lock; it touches only memory made beforehand.
//
// Index of this file:
// [SECTION] Gains and steps
// [SECTION] The inner span kernel
// [SECTION] Sample channels
// [SECTION] Stream channels
// [SECTION] Slides
// [SECTION] BeginMix and MixBlock
#include <algorithm>
#include <cmath>
#include <cstring>

#include "bass/internal.h"

namespace plat::bass {
namespace {

// Settings made right after a play reach the channel before its first sample: a channel starts at a
// mix at least this long after its play or latest change (on a threaded output).
constexpr auto kSettle = std::chrono::milliseconds(2);
constexpr QWORD kMask = kHistory - 1;
constexpr float kFracScale = 1.0f / 16777216.0f;

// [SECTION] Gains and steps

struct Gains {
  float left, right;
};

// Volume and pan limited to their ranges only here; the stored values stay as set.
Gains GainsOf(const Channel& c) {
  float v = (float)std::clamp(c.volume, 0, 100) / 100.0f;
  int p = std::clamp(c.pan, -100, 100);
  return {v * (1.0f - (float)std::max(p, 0) / 100.0f), v * (1.0f + (float)std::min(p, 0) / 100.0f)};
}

QWORD StepOf(const Channel& c, DWORD outRate) {
  return ((QWORD)std::clamp(c.freq, 1, kMaxFreq) << 32) / outRate;
}

// [SECTION] The inner span kernel

// `count` output frames from d (C channels per frame) at the 32.32 position pos, every index and the
// one after it inside d. Adds them to out and records the mono sound in the channel's history.
template <int C>
void Span(const float* d, QWORD& pos, QWORD step, QWORD count, float* out, Channel& c, Gains g) {
  float* hist = c.history.get();
  QWORD w = c.histWrite;
  QWORD p = pos;
  for (QWORD k = 0; k < count; ++k) {
    const float* a = d + (p >> 32) * C;
    float f = (float)(int32_t)((uint32_t)p >> 8) * kFracScale;
    if (C == 1) {
      float s = a[0] + (a[1] - a[0]) * f;
      hist[w & kMask] = s;
      out[2 * k] += s * g.left;
      out[2 * k + 1] += s * g.right;
    } else {
      float l = a[0] + (a[2] - a[0]) * f;
      float r = a[1] + (a[3] - a[1]) * f;
      hist[w & kMask] = 0.5f * (l + r);
      out[2 * k] += l * g.left;
      out[2 * k + 1] += r * g.right;
    }
    p += step;
    ++w;
  }
  pos = p;
  c.histRecent += (DWORD)count;
  c.histWrite = w;
}

void SpanOf(DWORD chans, const float* d, QWORD& pos, QWORD step, QWORD count, float* out, Channel& c, Gains g) {
  if (chans == 1) Span<1>(d, pos, step, count, out, c, g);
  else Span<2>(d, pos, step, count, out, c, g);
}

// [SECTION] Sample channels

void EndChannel(Channel& c) {
  c.state = PlayState::kStopped;
  c.ended = true;
  c.pos = 0;
}

void MixSample(Channel& c, float* out, int frames, QWORD step, Gains g) {
  const Sample& s = *c.sample;
  const float* d = s.pcm.data();
  const QWORD len = s.frames;
  const DWORD ch = s.chans;
  const bool loop = (c.flags & BASS_SAMPLE_LOOP) != 0;
  int done = 0;
  while (done < frames) {
    QWORD i = c.pos >> 32;
    if (i >= len) {
      if (!loop) {
        EndChannel(c);
        return;
      }
      c.pos = ((i % len) << 32) | (c.pos & 0xFFFFFFFFu);
      continue;
    }
    if (i + 1 < len) {
      QWORD span = ((((len - 1) << 32) - 1 - c.pos) / step) + 1;
      span = std::min<QWORD>(span, (QWORD)(frames - done));
      SpanOf(ch, d, c.pos, step, span, out + 2 * done, c, g);
      done += (int)span;
      continue;
    }
    // The last frame leans toward the first one when looping, toward silence otherwise.
    float edge[4] = {0, 0, 0, 0};
    for (DWORD k = 0; k < ch; ++k) {
      edge[k] = d[i * ch + k];
      edge[ch + k] = loop ? d[k] : 0.0f;
    }
    QWORD local = c.pos & 0xFFFFFFFFu;
    SpanOf(ch, edge, local, step, 1, out + 2 * done, c, g);
    c.pos = (i << 32) + local;
    ++done;
  }
}

// [SECTION] Stream channels

void MixStream(Channel& c, float* out, int frames, QWORD step, Gains g) {
  Stream& s = *c.stream;
  Ring& r = s.ring;
  const DWORD ch = r.chans;
  const QWORD mask = r.capacity - 1;
  QWORD tail = r.tail.load(std::memory_order_relaxed);
  QWORD avail = r.head.load(std::memory_order_acquire) - tail;
  QWORD done = 0;
  if (!c.haveCarry && avail > 0) {
    std::memcpy(c.carry, &r.data[(tail & mask) * ch], ch * sizeof(float));
    ++tail;
    --avail;
    ++s.consumed;
    c.haveCarry = true;
  }
  if (c.haveCarry) {
    // A contiguous copy: the current frame, then as many ring frames as this block reaches.
    QWORD take = std::min<QWORD>(((c.frac + step * (QWORD)frames) >> 32) + 1, avail);
    float* sc = s.scratch.data();
    std::memcpy(sc, c.carry, ch * sizeof(float));
    QWORD first = std::min<QWORD>(take, r.capacity - (tail & mask));
    std::memcpy(sc + ch, &r.data[(tail & mask) * ch], first * ch * sizeof(float));
    std::memcpy(sc + ch * (1 + first), r.data.data(), (take - first) * ch * sizeof(float));
    if (take > 0) {
      QWORD count = std::min<QWORD>((((take << 32) - 1 - c.frac) / step) + 1, (QWORD)frames);
      SpanOf(ch, sc, c.frac, step, count, out, c, g);
      done = count;
    }
    QWORD whole = c.frac >> 32;
    if (whole > take) {  // ran out of data mid-step
      whole = take;
      c.frac = whole << 32;
    }
    std::memcpy(c.carry, sc + whole * ch, ch * sizeof(float));
    c.frac -= whole << 32;
    tail += whole;
    s.consumed += whole;
  }
  r.tail.store(tail, std::memory_order_release);
  c.stalled = false;
  if (done < (QWORD)frames) {
    // eof is published after the last frame, so a ring seen empty after it stays empty.
    if (s.eof.load(std::memory_order_acquire) && r.head.load(std::memory_order_acquire) == tail) EndChannel(c);
    else c.stalled = true;
  }
}

// [SECTION] Slides

void AdvanceSlides(Channel& c, int frames) {
  int* values[3] = {&c.freq, &c.volume, &c.pan};
  for (int k = 0; k < 3; ++k) {
    Slide& s = c.slides[k];
    if (!s.active) continue;
    s.done += (QWORD)frames;
    if (s.done >= s.total) {
      *values[k] = (int)s.to;
      s.active = false;
    } else {
      *values[k] = (int)std::lround(s.from + (s.to - s.from) * (double)s.done / (double)s.total);
    }
  }
}

}  // namespace

// [SECTION] BeginMix and MixBlock

void BeginMix(State& st, bool threaded) {
  if (threaded) st.lastMix = Clock::now();
  for (Channel* c : st.live) c->histRecent = 0;
}

void MixBlock(State& st, float* out, int frames, bool threaded) {
  std::fill(out, out + 2 * frames, 0.0f);
  Clock::time_point now = threaded ? Clock::now() : Clock::time_point();
  for (Channel* c : st.live) {
    if (c->state != PlayState::kPlaying) continue;
    if (c->pending) {
      if (threaded && now - c->pendingSince < kSettle) continue;
      c->pending = false;
    }
    QWORD step = StepOf(*c, st.outRate);
    Gains g = GainsOf(*c);
    if (c->sample) MixSample(*c, out, frames, step, g);
    else MixStream(*c, out, frames, step, g);
    AdvanceSlides(*c, frames);
  }
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace plat::bass
