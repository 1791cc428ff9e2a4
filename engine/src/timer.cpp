// The frame timer and its two time sources: the performance counter, or the millisecond tick count
// on a system without one.
#include "vq/vq.h"
#include "win32/kernel.h"

namespace vq {

bool HasPerformanceCounter() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER counter;
  if (!QueryPerformanceFrequency(&frequency)) return false;
  if (!QueryPerformanceCounter(&counter)) return false;
  // A counter without a rate cannot measure anything.
  return frequency.QuadPart > 0;
}

u64 cQPCTiming::Now() {
  LARGE_INTEGER counter;
  counter.QuadPart = 0;
  QueryPerformanceCounter(&counter);
  return static_cast<u64>(counter.QuadPart);
}

i64 cQPCTiming::Diff(u64 from, u64 to) {
  LARGE_INTEGER frequency;
  frequency.QuadPart = 0;
  QueryPerformanceFrequency(&frequency);
  if (frequency.QuadPart <= 0) return 0;
  i64 ticks = static_cast<i64>(to - from);
  // A counter that went backwards counts as a tenth of a second.
  if (ticks < 0) ticks = frequency.QuadPart / 10;
  return ticks * 1000000 / frequency.QuadPart;
}

u64 cGTCTiming::Now() { return static_cast<u64>(GetTickCount()); }

i64 cGTCTiming::Diff(u64 from, u64 to) {
  // The tick count is 32 bits wide: taking the difference at that width carries it across the wrap.
  const u32 elapsed = static_cast<u32>(to) - static_cast<u32>(from);
  return static_cast<i64>(elapsed) * 1000;
}

cTimer::cTimer() {
  if (HasPerformanceCounter()) {
    source = new cQPCTiming;
  } else {
    source = new cGTCTiming;
  }
  Reset();
}

cTimer::~cTimer() {
  // The source interface has no virtual destructor: each source is deleted as what it is.
  if (cQPCTiming* counter = dynamic_cast<cQPCTiming*>(source)) {
    delete counter;
  } else {
    delete static_cast<cGTCTiming*>(source);
  }
}

void cTimer::Reset() {
  lastTick = source->Now();
  seconds = 0.0f;
  milliseconds = 0;
  microseconds = 0;
}

void cTimer::Update() {
  const u64 now = source->Now();
  microseconds = source->Diff(lastTick, now);
  lastTick = now;
  milliseconds = static_cast<i32>(microseconds / 1000);
  seconds = static_cast<float>(static_cast<double>(microseconds) * 1e-6);
}

}  // namespace vq
