// Minutes of the whole game under the random player, through every mode again and again: the best-score
// file stays readable after every save, the log stays bounded, the resident memory stays flat once the
// game has warmed up, and Escape ends the program through its quit fade. The sanitizer build runs it
// too, where any fault ends the test with a report.
#include <gtest/gtest.h>

#include <cstdio>

#include "soak.h"
#include "support/fixture.h"

namespace {

struct Soak : vqtest::StandInTest {};

// Five minutes of game time; the sanitizer build, where a frame costs several times as much, runs
// four, which take about three minutes there.
// Resident memory may swing by a few MiB in the normal build; under the address sanitizer, freed
// blocks wait in its quarantine (the frame copies of every present churn through it), so resident
// memory swings by tens of MiB around a level that does not rise.
#ifdef VQ_SANITIZED_BUILD
constexpr double kSoakSeconds = 240;
constexpr long kSwingKiB = 64 * 1024;
#else
constexpr double kSoakSeconds = 300;
constexpr long kSwingKiB = 16 * 1024;
#endif

TEST_F(Soak, MinutesOfGameTime) {
  vqtest::SoakOptions options;
  options.dataFolder = VQ_GAME_DATA_DIR;
  options.folder = folder;
  options.gameSeconds = kSoakSeconds;
  options.warmUpSeconds = 60;
  options.seed = 20261219;
  const vqtest::SoakResult r = vqtest::RunSoak(options);

  for (const std::string& p : r.problems) ADD_FAILURE() << p;
  EXPECT_TRUE(r.quitByEscape);
  EXPECT_GE(r.gameSeconds, options.gameSeconds);
  // Through every mode: games started, lost, named, and back to the title.
  EXPECT_GE(r.gamesPlayed, 2);
  EXPECT_GE(r.gameOvers, 1);
  EXPECT_GE(r.titlesAfterGameOver, 1);
  EXPECT_GE(r.namesSaved, 1);
  EXPECT_GE(r.pauses, 3);
  EXPECT_GE(r.pausesShown, 1);
  // Flat memory: nothing grows with play once every pool and buffer has been used.
  EXPECT_LE(r.residentPeakAfterWarmUpKiB, r.residentBaseKiB + kSwingKiB);
  EXPECT_LE(r.residentFinalKiB, r.residentBaseKiB + kSwingKiB);
  std::printf("soak: %.0f s game time in %.1f s wall, %ld frames, %d games, %d game overs, %d names, %d pauses (%d band checked), "
              "stage %d at best; resident %ld KiB after warm-up, %ld KiB at most after it, %ld KiB at the end, "
              "peak %ld KiB; log %ld bytes\n",
              r.gameSeconds, r.wallSeconds, r.frames, r.gamesPlayed, r.gameOvers, r.namesSaved, r.pauses, r.pausesShown, r.bestStage,
              r.residentBaseKiB, r.residentPeakAfterWarmUpKiB, r.residentFinalKiB, r.peakKiB, r.logBytes);
}

}  // namespace
