// The band workers' contract: every band of every job runs exactly once, whatever the sizes of the
// jobs handed over one after the other (helpers that come late to one job must take no part in the
// next).
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "d3d8/bands.h"

namespace {

using plat::d3d8impl::RunBands;

TEST(BandsTest, EveryBandOfEveryJobRunsOnce) {
  constexpr int kMostBands = 48;
  std::vector<std::atomic<int>> runs(kMostBands);
  for (int round = 0; round < 20000; ++round) {
    // Small and large jobs in turn, so that a job with more bands follows one with fewer.
    const int bands = round % 2 ? kMostBands - round % 7 : 1 + round % 5;
    for (std::atomic<int>& r : runs) r.store(0);
    RunBands(8, bands, [&](int k) { runs[k].fetch_add(1); });
    for (int k = 0; k < kMostBands; ++k) ASSERT_EQ(runs[k].load(), k < bands ? 1 : 0) << "round " << round << ", band " << k;
  }
}

}  // namespace
