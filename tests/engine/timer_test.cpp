// The frame timer's arithmetic on a driven performance counter and a driven tick count.
#include <gtest/gtest.h>

#include "support/fixture.h"
#include "vq/vq.h"
#include "win32/testing.h"

using namespace vq;

namespace {

class TimerTest : public vqtest::StandInTest {};

void ExpectFrame(const cTimer& t, i64 us, i32 ms, double seconds) {
  EXPECT_EQ(t.microseconds, us);
  EXPECT_EQ(t.milliseconds, ms);
  EXPECT_EQ(t.seconds, static_cast<float>(seconds));
}

}  // namespace

TEST_F(TimerTest, CounterSource) {
  plat::SetCounterFrequency(1000000);
  plat::SetFakeCounter(1000);
  cTimer t;
  EXPECT_NE(dynamic_cast<cQPCTiming*>(t.source), nullptr);
  t.Update();  // unchanged source value
  ExpectFrame(t, 0, 0, 0.0);

  const struct {
    LONGLONG frequency;
    LONGLONG step;
    i64 us;
    i32 ms;
  } cases[] = {
      {1000000, 500, 500, 0},              // half a millisecond
      {1000000, 1999, 1999, 1},            // truncated, not rounded
      {10000000, 19999, 1999, 1},          // 1999.9 us truncated toward zero
      {10000000, 166667, 16666, 16},
      {1000000, -5, 100000, 100},          // backwards: a tenth of a second
      {10000000, -1, 100000, 100},
      {3, -100, 0, 0},                     // a tenth of 3 ticks is 0 ticks
  };
  LONGLONG counter = 1000;
  for (const auto& c : cases) {
    plat::SetCounterFrequency(c.frequency);  // read again at every difference
    counter += c.step;
    plat::SetFakeCounter(counter);
    t.Update();
    EXPECT_EQ(t.lastTick, static_cast<u64>(counter));
    ExpectFrame(t, c.us, c.ms, static_cast<double>(c.us) * 1e-6);
  }

  t.Reset();
  EXPECT_EQ(t.seconds, 0.0f);
  EXPECT_EQ(t.milliseconds, 0);
  EXPECT_EQ(t.microseconds, 0);
  EXPECT_EQ(t.lastTick, static_cast<u64>(counter));
}

TEST_F(TimerTest, TickCountSourceWithoutACounter) {
  plat::SetCounterFrequencyFails(true);
  plat::SetFakeTickCount(1000);
  cTimer t;
  EXPECT_NE(dynamic_cast<cGTCTiming*>(t.source), nullptr);
  plat::SetFakeTickCount(1015);
  t.Update();
  ExpectFrame(t, 15000, 15, 0.015);
  // Across the 32-bit wrap the frame is the short time that really passed.
  plat::SetFakeTickCount(0xFFFFFFF0u);
  t.Update();
  plat::SetFakeTickCount(5);
  t.Update();
  ExpectFrame(t, 21000, 21, 0.021);
}

TEST_F(TimerTest, SourceIsChosenOnceAtConstruction) {
  cTimer t;
  ASSERT_NE(dynamic_cast<cQPCTiming*>(t.source), nullptr);
  plat::SetCounterFrequencyFails(true);  // later failures do not switch sources
  plat::SetFakeCounter(5000000);
  t.Update();
  EXPECT_NE(dynamic_cast<cQPCTiming*>(t.source), nullptr);
  ExpectFrame(t, 0, 0, 0.0);  // without a rate the difference cannot be measured: no frame time
  EXPECT_FALSE(HasPerformanceCounter());
}
