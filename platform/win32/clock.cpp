// Time over POSIX: the performance counter from CLOCK_MONOTONIC at 10 MHz, the tick count, Sleep and the
// local time, with the fake clock, the frequency fault and the fixed local time for tests.
#include <cerrno>
#include <ctime>

#include "win32/internal.h"
#include "win32/testing.h"

namespace plat {
namespace {

// 10 MHz: sub-microsecond steps, and no overflow of the timer's tick × 1,000,000 for about ten days.
constexpr LONGLONG kDefaultFrequency = 10000000;

struct ClockState {
  LONGLONG frequency = kDefaultFrequency;
  bool frequencyFails = false;
  bool fake = false;
  LONGLONG fakeCounter = 0;
  DWORD fakeTicks = 0;
  bool fixedTime = false;
  SYSTEMTIME time = {};
} g_clock;

LONGLONG MonotonicNanoseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (LONGLONG)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

void StartFake() {
  if (g_clock.fake) return;
  g_clock.fake = true;
  g_clock.fakeCounter = 0;
  g_clock.fakeTicks = 0;
}

}  // namespace

void SetFakeCounter(LONGLONG value) {
  StartFake();
  g_clock.fakeCounter = value;
}

void SetFakeTickCount(DWORD milliseconds) {
  StartFake();
  g_clock.fakeTicks = milliseconds;
}

void AdvanceFakeClock(DWORD milliseconds) {
  StartFake();
  g_clock.fakeCounter += (LONGLONG)milliseconds * g_clock.frequency / 1000;
  g_clock.fakeTicks += milliseconds;
}

void SetCounterFrequency(LONGLONG perSecond) { g_clock.frequency = perSecond > 0 ? perSecond : kDefaultFrequency; }
void SetCounterFrequencyFails(bool fails) { g_clock.frequencyFails = fails; }

void SetFixedLocalTime(const SYSTEMTIME& time) {
  g_clock.fixedTime = true;
  g_clock.time = time;
}

namespace win32 {
void ResetClock() { g_clock = ClockState(); }
}  // namespace win32
}  // namespace plat

using namespace plat;

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency || g_clock.frequencyFails) {
    if (frequency) frequency->QuadPart = 0;
    return FALSE;
  }
  frequency->QuadPart = g_clock.frequency;
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  if (g_clock.fake) {
    count->QuadPart = g_clock.fakeCounter;
  } else {
    __int128 ns = MonotonicNanoseconds();
    count->QuadPart = (LONGLONG)(ns * g_clock.frequency / 1000000000);
  }
  return TRUE;
}

DWORD GetTickCount() {
  if (g_clock.fake) return g_clock.fakeTicks;
  return (DWORD)(uint64_t)(MonotonicNanoseconds() / 1000000);
}

void Sleep(DWORD milliseconds) {
  if (g_clock.fake) {
    AdvanceFakeClock(milliseconds);
    return;
  }
  timespec ts = {(time_t)(milliseconds / 1000), (long)(milliseconds % 1000) * 1000000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  if (g_clock.fixedTime) {
    *time = g_clock.time;
    return;
  }
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  time->wYear = (WORD)(local.tm_year + 1900);
  time->wMonth = (WORD)(local.tm_mon + 1);
  time->wDayOfWeek = (WORD)local.tm_wday;
  time->wDay = (WORD)local.tm_mday;
  time->wHour = (WORD)local.tm_hour;
  time->wMinute = (WORD)local.tm_min;
  time->wSecond = (WORD)(local.tm_sec > 59 ? 59 : local.tm_sec);  // a leap second is not a Windows time
  time->wMilliseconds = (WORD)(ts.tv_nsec / 1000000);
}
