// The soak command: the whole game headless for a long stretch of game time (an hour by default) under
// the seeded random player, with its figures printed: frames, games, game overs, names saved, pauses,
// resident memory after the warm-up, at its highest after it and at the end, the process's peak, the
// log's size, and any problem seen. Exits 1 when there was one.
//
//   bench_soak [--minutes N] [--seed S] [--folder DIR]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "soak.h"
#include "support/standins.h"

int main(int argc, char** argv) {
  vqtest::SoakOptions options;
  options.dataFolder = VQ_GAME_DATA_DIR;
  options.folder = std::filesystem::temp_directory_path() / "marrowkin-soak";
  options.gameSeconds = 3600;
  options.progress = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--minutes")) options.gameSeconds = 60.0 * std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seed")) options.seed = (uint32_t)std::strtoul(argv[i + 1], nullptr, 10);
    else if (!std::strcmp(argv[i], "--folder")) options.folder = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: %s [--minutes N] [--seed S] [--folder DIR]\n", argv[0]);
      return 2;
    }
  }
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  vqtest::ResetStandIns();
  const vqtest::SoakResult r = vqtest::RunSoak(options);
  vqtest::ResetStandIns();

  std::printf("game time      %.0f s in %.1f s wall (%ld frames, %.2f ms a frame)\n", r.gameSeconds, r.wallSeconds,
              r.frames, r.frames ? 1000.0 * r.wallSeconds / r.frames : 0.0);
  std::printf("games          %d played, %d game overs, %d back to the title, %d names saved, stage %d at best\n",
              r.gamesPlayed, r.gameOvers, r.titlesAfterGameOver, r.namesSaved, r.bestStage);
  std::printf("input          %ld key presses, %d pauses (%d with the PAUSE band checked)\n", r.keyPresses, r.pauses,
              r.pausesShown);
  std::printf("resident       %ld KiB after the warm-up, %ld KiB at most after it, %ld KiB at the end\n",
              r.residentBaseKiB, r.residentPeakAfterWarmUpKiB, r.residentFinalKiB);
  std::printf("peak           %ld KiB\n", r.peakKiB);
  std::printf("log            %ld bytes\n", r.logBytes);
  std::printf("quit           %s\n", r.quitByEscape ? "Escape and the quit fade" : "NOT by the quit fade");
  for (const std::string& p : r.problems) std::printf("PROBLEM        %s\n", p.c_str());
  return r.problems.empty() ? 0 : 1;
}
