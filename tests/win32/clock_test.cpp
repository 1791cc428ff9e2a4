// The performance counter at 10 MHz, the tick count, Sleep, the fake clock and the local time.
#include <gtest/gtest.h>
#include <time.h>

#include "support/fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

struct ClockTest : vqtest::StandInTest {
};

LONGLONG Counter() {
  LARGE_INTEGER c;
  EXPECT_TRUE(QueryPerformanceCounter(&c));
  return c.QuadPart;
}

// The two clock_gettime readings enclose the two counter readings, so the counter's span can be
// bounded from above as well as from below.
TEST_F(ClockTest, CounterRunsAtTenMegahertzOnTheMonotonicClock) {
  LARGE_INTEGER f;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 10000000);
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  LONGLONG c0 = Counter();
  Sleep(20);
  LONGLONG c1 = Counter();
  clock_gettime(CLOCK_MONOTONIC, &t1);
  // In ticks of 100 ns. The nanosecond part may be negative and still adds up: from 1.9 s to 2.1 s
  // gives 10000000 - 8000000 = 2000000 ticks, or 0.2 s.
  LONGLONG outer = (t1.tv_sec - t0.tv_sec) * 10000000LL + (t1.tv_nsec - t0.tv_nsec) / 100;
  EXPECT_GE(c1 - c0, 200000);  // Sleep(20) slept at least 20 ms
  // One tick of slack, since readings cut down to whole ticks can make the inner span look that
  // much longer.
  EXPECT_LE(c1 - c0, outer + 1);
  // The counter is the monotonic clock itself, in 100 ns units.
  EXPECT_NEAR((double)c0, (double)(t0.tv_sec * 10000000LL + t0.tv_nsec / 100), 1e5);
}

TEST_F(ClockTest, TickCountFollowsTheSameClockInMilliseconds) {
  DWORD t0 = GetTickCount();
  Sleep(15);
  // Unsigned subtraction, so the difference holds even if the count wraps during the sleep.
  DWORD d = GetTickCount() - t0;
  EXPECT_GE(d, 15u);
  EXPECT_LT(d, 1000u);
}

TEST_F(ClockTest, FakeClockIsSetAdvancedAndStepsBackwards) {
  plat::SetFakeCounter(5000);
  // 16 below the wrap: advancing by 21 ms uses 16 to reach zero and leaves 5.
  plat::SetFakeTickCount(0xFFFFFFF0u);
  EXPECT_EQ(Counter(), 5000);
  EXPECT_EQ(Counter(), 5000);  // it stands still
  // One call moves both clocks: 21 ms is 210000 counter ticks at 10 MHz.
  plat::AdvanceFakeClock(21);
  EXPECT_EQ(Counter(), 5000 + 210000);
  EXPECT_EQ(GetTickCount(), 0x00000005u);  // wraps like the real count
  Sleep(3);                                // advances instead of sleeping
  EXPECT_EQ(GetTickCount(), 8u);
  EXPECT_EQ(Counter(), 5000 + 240000);
  plat::SetFakeCounter(100);  // backwards
  EXPECT_EQ(Counter(), 100);
  plat::SetCounterFrequency(1000000);
  LARGE_INTEGER f;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 1000000);
  // The new frequency sets the step: 1 ms at 1 MHz is 1000 ticks, on top of the 100 set above.
  plat::AdvanceFakeClock(1);
  EXPECT_EQ(Counter(), 1100);
}

TEST_F(ClockTest, FrequencyFaultAndReset) {
  plat::SetCounterFrequencyFails(true);
  LARGE_INTEGER f;
  // A nonzero start shows that the failing call itself writes the zero.
  f.QuadPart = 7;
  EXPECT_FALSE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 0);
  plat::SetFakeCounter(1);
  // Clears the frequency fault and the fake counter together; a fake that survived would still
  // read exactly 1 below.
  plat::ResetAll();
  EXPECT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 10000000);
  EXPECT_GT(Counter(), 1);  // back on the monotonic clock
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST_F(ClockTest, LocalTimeIsTheSystemsOrTheFixedOne) {
  time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  SYSTEMTIME st;
  GetLocalTime(&st);
  // Only year, month and weekday are compared, as finer fields could change between the two
  // readings. The C fields count years from 1900 and months from 0.
  EXPECT_EQ(st.wYear, local.tm_year + 1900);
  EXPECT_EQ(st.wMonth, local.tm_mon + 1);
  EXPECT_EQ(st.wDayOfWeek, local.tm_wday);
  EXPECT_LT(st.wMilliseconds, 1000);
  // The weekday comes before the day in SYSTEMTIME, so 5 is the weekday and 3 the day.
  SYSTEMTIME fixed = {2009, 4, 5, 3, 9, 5, 7, 0};
  plat::SetFixedLocalTime(fixed);
  GetLocalTime(&st);
  EXPECT_EQ(st.wDay, 3);
  EXPECT_EQ(st.wHour, 9);
  EXPECT_EQ(st.wSecond, 7);
}

}  // namespace
