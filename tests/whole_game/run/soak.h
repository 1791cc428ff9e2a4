// The soak: the whole game for a long stretch of game time under the random player, cycling through
// play, game over, name entry and the title, watched as it goes: the resident memory, the best-score
// file after every save, the log's size; at the end Escape and the quit fade end the program as a
// player would. Shared by the soak test (minutes) and the soak command (an hour).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vqtest {

struct SoakOptions {
  std::filesystem::path dataFolder;
  std::filesystem::path folder;   // emptied; the documents folder is folder/docs
  double gameSeconds = 300;
  double warmUpSeconds = 60;      // memory after this much game time is the baseline
  uint32_t seed = 1;
  bool progress = false;          // a line on stdout each game-time minute
};

struct SoakResult {
  long frames = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;
  int gamesPlayed = 0;            // title into play
  int gameOvers = 0;
  int titlesAfterGameOver = 0;
  int namesSaved = 0;             // confirmed names, each followed by a check of hs.dat
  int pauses = 0;
  int pausesShown = 0;            // of them, those whose frame showed the PAUSE band
  int bestStage = 0;              // highest stage reached, as shown (1 to 13)
  long keyPresses = 0;
  long residentBaseKiB = 0;       // after the warm-up
  long residentPeakAfterWarmUpKiB = 0;
  long residentFinalKiB = 0;      // before the teardown
  long peakKiB = 0;               // the process's high-water mark
  long logBytes = 0;              // after the teardown
  bool quitByEscape = false;      // the game ended the loop itself after the player's Escape
  std::vector<std::string> problems;  // empty when everything held
};

// The stand-ins must be fresh.
SoakResult RunSoak(const SoakOptions& options);

}  // namespace vqtest
