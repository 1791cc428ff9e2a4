// Frame pacing of the presenter, with a driven clock: which pacing a renderer gets, the refresh
// interval of a display, the wait that keeps presents one refresh apart, and the check that finds a
// renderer whose vsync does not wait. Headless presents are not paced at all (ChoosePacing).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "d3d8/pacing.h"

namespace {

using plat::d3d8impl::ChoosePacing;
using plat::d3d8impl::FramePacer;
using plat::d3d8impl::kQuickPresentLimit;
using plat::d3d8impl::Pacing;
using plat::d3d8impl::PacingWait;
using plat::d3d8impl::RefreshInterval;
using plat::d3d8impl::VsyncIneffective;

TEST(Pacing, HeadlessIsNeverPacedVsyncOnlyWhereTheRendererOffersIt) {
  struct {
    bool headless, software, vsync;
    Pacing expected;
  } const cases[] = {
      {true, false, true, Pacing::kNone},   {true, true, false, Pacing::kNone},
      {false, false, true, Pacing::kVsync}, {false, false, false, Pacing::kWait},
      {false, true, false, Pacing::kWait},  {false, true, true, Pacing::kWait},  // a software renderer's own flag
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChoosePacing(c.headless, c.software, c.vsync), c.expected) << c.headless << c.software << c.vsync;
  }
}

TEST(Pacing, RefreshIntervalIsTheDisplaysOrSixtyHertzWhenUnknown) {
  struct {
    int hz;
    int64_t microseconds;
  } const cases[] = {{60, 16667}, {0, 16667}, {-5, 16667}, {50, 20000}, {75, 13333}, {144, 6944}, {30, 33333}};
  for (const auto& c : cases) EXPECT_EQ(RefreshInterval(c.hz), c.microseconds) << c.hz;
}

// A frame loop whose frames take the given times of work, paced: the times of its presents.
std::vector<int64_t> Presents(const std::vector<int64_t>& work, int64_t interval, int64_t start = 1000000) {
  FramePacer pacer;
  std::vector<int64_t> at;
  int64_t now = start;
  for (int64_t w : work) {
    now += w;
    const int64_t wait = PacingWait(pacer, now, interval);
    EXPECT_GE(wait, 0);
    EXPECT_LE(wait, interval);
    now += wait;
    at.push_back(now);
  }
  return at;
}

// Presents never come closer together than one refresh interval; a late frame goes at once and is
// not made up for by a quick one after it.
TEST(Pacing, PresentsNeverComeCloserThanOneRefresh) {
  const int64_t T = 16667;
  struct {
    const char* what;
    std::vector<int64_t> work;
    std::vector<int64_t> gaps;  // between consecutive presents
  } const cases[] = {
      {"quick frames", {500, 500, 500, 500}, {T, T, T}},
      {"no work at all", {0, 0, 0, 0}, {T, T, T}},
      {"frames of exactly one interval", {0, T, T, T}, {T, T, T}},
      {"slow frames", {0, 20000, 20000, 20000}, {20000, 20000, 20000}},
      {"one slow frame", {0, 1000, 17000, 1000, 1000}, {T, 17000, T, T}},
      {"a stall of five seconds", {0, 1000, 5000000, 1000}, {T, 5000000, T}},
  };
  for (const auto& c : cases) {
    const std::vector<int64_t> at = Presents(c.work, T);
    ASSERT_EQ(at.size(), c.work.size());
    EXPECT_EQ(at[0], 1000000 + c.work[0]) << c.what << ": the first present does not wait";
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], c.gaps[i - 1]) << c.what << ", present " << i;
  }
}

// Waking a little late from the wait does not push the following presents back.
TEST(Pacing, OversleepingDoesNotDriftTheSchedule) {
  const int64_t T = 16667;
  FramePacer pacer;
  int64_t now = 0;
  EXPECT_EQ(PacingWait(pacer, now, T), 0);
  for (int i = 1; i <= 60; ++i) {
    now += 2000;  // the frame's work
    const int64_t wait = PacingWait(pacer, now, T);
    EXPECT_EQ(now + wait, i * T) << i;  // due on the first present's grid
    now += wait + 150;  // the sleep ends 150 microseconds late
  }
}

TEST(Pacing, AnotherRefreshIntervalStartsAfresh) {
  FramePacer pacer;
  EXPECT_EQ(PacingWait(pacer, 0, 16667), 0);
  EXPECT_EQ(PacingWait(pacer, 1000, 16667), 15667);
  // The window moved to a 144 Hz display: present now, then every 6944 microseconds.
  EXPECT_EQ(PacingWait(pacer, 20000, 6944), 0);
  EXPECT_EQ(PacingWait(pacer, 21000, 6944), 5944);
  EXPECT_EQ(PacingWait(pacer, 26944 + 100, 6944), 6844);
}

TEST(Pacing, VsyncThatDoesNotWaitIsFoundAfterARunOfQuickPresents) {
  const int64_t T = 16667;
  struct {
    const char* what;
    int64_t gap;  // between presents returning
    int presents;
    bool ineffective;
  } const cases[] = {
      {"vsync waits", T, 200, false},
      {"vsync waits, with jitter", T - 3000, 200, false},
      {"vsync does not wait", 2000, kQuickPresentLimit + 1, true},
      {"one present short of the limit", 2000, kQuickPresentLimit, false},
  };
  for (const auto& c : cases) {
    FramePacer pacer;
    bool found = false;
    int64_t now = 5000;
    for (int i = 0; i < c.presents; ++i, now += c.gap) found = VsyncIneffective(pacer, now, T);
    EXPECT_EQ(found, c.ineffective) << c.what;
  }
  // A single slow present ends the run.
  FramePacer pacer;
  int64_t now = 0;
  for (int i = 0; i < kQuickPresentLimit; ++i, now += 2000) VsyncIneffective(pacer, now, T);
  EXPECT_FALSE(VsyncIneffective(pacer, now + T, T));
  EXPECT_FALSE(VsyncIneffective(pacer, now + T + 2000, T));
}

}  // namespace
