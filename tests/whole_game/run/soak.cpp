/*
 * Drives the whole game through a per-frame callback that counts mode changes, samples memory and
 * rereads the best-score file and the log as play goes on. The callback returns true to go on and
 * false to give up. Past the deadline it sends Escape once, and from then on the player is idle,
 * so that no stray key lands in the quit fade. Failures are gathered as text, not thrown, and what
 * needs the finished run is filled in after the loop.
 */
#include "soak.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "best_scores.h"
#include "game_run.h"
#include "player.h"

namespace vqtest {

namespace fs = std::filesystem;

namespace {

constexpr int kVkEscape = 0x1B;
constexpr long kLogBound = 4096;  // the header, the silent-audio line and the closing line fit well inside

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file must hold exactly the table the game has in memory.
bool FileHoldsTable(const fs::path& path, const cHud& hud) {
  // The table is encoded again and compared as whole strings, length included, so a stray byte
  // after the table fails as well as a wrong one.
  vq::u8 image[kBestScoreFileMax] = {};
  const int length = WriteBestScores(hud.bestNames, hud.bestScores, image);
  return ReadAll(path) == std::string(reinterpret_cast<const char*>(image), (size_t)length);
}

}  // namespace

SoakResult RunSoak(const SoakOptions& options) {
  SoakResult result;
  // Checks repeat during the run, so one lasting fault could report itself again and again; after
  // 20 entries further ones are dropped.
  auto problem = [&](const std::string& what) {
    if (result.problems.size() < 20) result.problems.push_back(what);
  };
  const auto wallStart = std::chrono::steady_clock::now();
  // Emptied before the run is built on folder/docs, so that a score file or log left by an earlier
  // run cannot pass for this one's.
  fs::remove_all(options.folder);
  fs::create_directories(options.folder);

  GameRun run(options.dataFolder, options.folder / "docs");
  if (!run.Init()) {
    problem("the device did not start");
    return result;
  }
  // The engine seeds its generator from the clock and an address; the same seed gives the same run.
  vq::SeedRandom(options.seed);
  RandomPlayer player(options.seed);
  player.towardGameOver = true;
  int lastMode = -1;
  int lastBestPlace = 3;
  bool quitting = false;
  long warmUpFrame = -1;
  double nextMinute = 60;

  run.Run([&](GameRun& r) {
    // Until the game is playing its state is not looked at; the player still gets its turn, and
    // the deadline below is not tested.
    if (!r.Playing()) {
      player.Act(r);
      return true;
    }
    cGame& game = r.Game();
    if (game.mode != lastMode) {
      if (game.mode == MODE_PLAY) {
        ++result.gamesPlayed;
      }
      if (game.mode == MODE_GAME_OVER) ++result.gameOvers;
      // Needs the mode of the frame before, so lastMode may be updated only after this line.
      if (game.mode == MODE_TITLE && lastMode == MODE_GAME_OVER) ++result.titlesAfterGameOver;
      lastMode = game.mode;
    }
    result.bestStage = std::max(result.bestStage, (int)game.stage + 1);
    // A place below 3 means a name is being typed, and the step from there to 5 is taken as its
    // confirmation. Going from 1 to 5 counts a save, from 3 to 5 does not; lastBestPlace starts at
    // 3 for that reason.
    if (game.bestPlace == 5 && lastBestPlace < 3) {
      ++result.namesSaved;
      std::string why;
      if (!BestScoreFileReadable(r.BestScorePath(), &why)) problem("hs.dat after a save: " + why);
      else if (!FileHoldsTable(r.BestScorePath(), game.hud)) problem("hs.dat does not hold the table the game shows");
    }
    lastBestPlace = game.bestPlace;

    // Taken once, on the first frame at or past the warm-up; -1 marks that it is still to come.
    if (warmUpFrame < 0 && r.gameSeconds >= options.warmUpSeconds) {
      warmUpFrame = r.frames;
      result.residentBaseKiB = ReadMemory().residentKiB;
    }
    if (warmUpFrame >= 0 && r.frames % 60 == 0)
      result.residentPeakAfterWarmUpKiB = std::max(result.residentPeakAfterWarmUpKiB, ReadMemory().residentKiB);
    if (r.frames % 600 == 0) {
      std::error_code ec;
      // With the error code a log that cannot be measured skips this check, where the plain
      // overload would throw out of the frame loop.
      const long logBytes = (long)fs::file_size(r.LogPath(), ec);
      if (!ec && logBytes > kLogBound) problem("the log grew to " + std::to_string(logBytes) + " bytes during play");
      if (fs::exists(r.BestScorePath())) {
        std::string why;
        if (!BestScoreFileReadable(r.BestScorePath(), &why)) problem("hs.dat between saves: " + why);
      }
    }
    if (options.progress && r.gameSeconds >= nextMinute) {
      nextMinute += 60;
      const Memory m = ReadMemory();
      std::printf("%6.0f s game time: mode %d, stage %d, power %.2f, trip %.0f, score %d, toxic %.1f; %d games, %d game "
                  "overs; resident %ld KiB\n",
                  r.gameSeconds, (int)game.mode, (int)game.stage + 1, game.power, game.trip, (int)game.hud.score,
                  game.toxic, result.gamesPlayed, result.gameOvers, m.residentKiB);
      std::fflush(stdout);
    }

    if (r.gameSeconds < options.gameSeconds) {
      player.Act(r);
      return true;
    }
    // Time is up: Escape where it quits (play, or the title once shown); elsewhere play on until there.
    if (!quitting) {
      // Rewritten each frame until Escape goes in, so the value kept is from just before the quit.
      result.residentFinalKiB = ReadMemory().residentKiB;
      if ((game.mode == MODE_PLAY || (game.mode == MODE_TITLE && game.titlePhase == FADE_SHOWN)) && !game.quitting) {
        GameRun::Key(kVkEscape, true);
        GameRun::Key(kVkEscape, false);
        quitting = true;
      } else {
        player.Act(r);
      }
    }
    // The quit fade takes a second; a game that has not ended a minute after the deadline never will.
    if (r.gameSeconds > options.gameSeconds + 60) {
      problem("the game did not end after Escape");
      return false;
    }
    return true;
  });

  result.quitByEscape = run.quit && quitting;
  if (!result.quitByEscape) problem("the frame loop ended without the quit fade");
  result.frames = run.frames;
  result.gameSeconds = run.gameSeconds;
  result.pauses = run.pauses;
  result.pausesShown = run.pausesShown;
  // Each pause must be either shown or unchecked: 5 pauses with 3 shown and 1 unchecked report 1
  // of 5.
  if (run.pausesShown + run.pausesUnchecked != run.pauses)
    problem(std::to_string(run.pauses - run.pausesShown - run.pausesUnchecked) + " of " + std::to_string(run.pauses) +
            " pauses drew no frame with the PAUSE band");
  result.keyPresses = player.keyPresses;
  if (warmUpFrame < 0) problem("the run was shorter than the warm-up");

  const fs::path log = run.LogPath();
  const fs::path bestScores = run.BestScorePath();
  run.Stop();
  result.peakKiB = std::max(ReadMemory().peakKiB, result.residentPeakAfterWarmUpKiB);
  std::error_code ec;
  // If the size cannot be read this becomes -1, which passes the bound; a log that cannot be
  // opened still fails below, as its text is empty.
  result.logBytes = (long)fs::file_size(log, ec);
  const std::string text = ReadAll(log);
  if (result.logBytes > kLogBound) problem("the log holds " + std::to_string(result.logBytes) + " bytes");
  // The length is tested first because size() - 10 would wrap on a shorter text. The closing words
  // must be the last 10 bytes, with no newline after them.
  if (text.size() < 10 || text.compare(text.size() - 10, 10, "The End...") != 0)
    problem("the log does not end with its closing line");
  if (result.namesSaved > 0) {
    std::string why;
    if (!BestScoreFileReadable(bestScores, &why)) problem("hs.dat after the end: " + why);
  }
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return result;
}

}  // namespace vqtest
