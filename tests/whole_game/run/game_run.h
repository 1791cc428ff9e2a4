// The whole game as the program runs it (the device, the registry, the state machine and the engine's
// frame loop, torn down in the program's order), headless on the real stand-ins. The clock is driven:
// every frame is 1/60 s of game time, and the silent audio device mixes exactly that much, so a run
// is deterministic and as fast as the machine allows. After each frame a hook may look at the game
// and inject window events for the next one.
//
//   vqtest::GameRun run(dataFolder, docsFolder);
//   ASSERT_TRUE(run.Init());
//   run.Run([&](vqtest::GameRun& r) { ...; return r.frames < 600; });
//   run.Stop();                                   // the log is complete from here on
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "game.h"
#include "vq/vq.h"

namespace vqtest {

constexpr double kFrameSeconds = 1.0 / 60.0;

class GameRun {
 public:
  // The stand-ins must be fresh. `dataFolder` holds gfx/ and sfx/ and becomes the current directory;
  // the documents folder is `docsFolder`, so the per-user folder is docsFolder/Marrowkin. Without
  // `drivenClock` the frames take the real clock's time (for start-up timings).
  GameRun(const std::filesystem::path& dataFolder, const std::filesystem::path& docsFolder, bool drivenClock = true);
  ~GameRun();

  // The program's start-up up to the frame loop: the device's Init. False when it fails.
  bool Init();
  // Runs the engine's frame loop. `afterFrame` is called after each frame's Update and Render; it
  // returns false to end the loop before the next Update. Returns true when the game itself ended
  // the loop (the quit fade ran out).
  bool Run(const std::function<bool(GameRun&)>& afterFrame);
  // The program's teardown: the registry, then the device (which closes the log), then the state
  // machine. Idempotent; the destructor calls it.
  void Stop();

  cAppStateMachine& App() { return *app; }
  cGame& Game() { return app->game; }
  vq::iDevice* Device() { return device; }
  bool Playing() const { return app->state == APP_GAME; }

  std::filesystem::path UserFolder() const { return docs / "Marrowkin"; }
  std::filesystem::path LogPath() const { return UserFolder() / "vq_log.txt"; }
  std::filesystem::path BestScorePath() const { return UserFolder() / "hs.dat"; }

  // Window events for the next frame, through the Win32 stand-in's SDL translation.
  static void Key(int virtualKey, bool down, bool repeat = false);
  static void Click(int x, int y);  // the left button down and up
  // Focus lost and given back: both reach the window in the next frame's message drain, with
  // `seconds` passing on the clock while the window is inactive.
  void Pause(double seconds);

  long frames = 0;          // frames the loop ran (Update and Render)
  double gameSeconds = 0;   // sum of the frame times the game was given
  bool quit = false;        // the game's Update ended the loop
  int pauses = 0;
  // Pauses whose deactivation drew a frame of its own with the PAUSE band across the middle: the
  // same picture as the frame before, 70 % darker there (checked where nothing is drawn above the
  // band, so not under the title's white flash, and where the picture is bright enough to tell).
  int pausesShown = 0;
  int pausesUnchecked = 0;

 private:
  struct Loop;
  void Step();  // the clock and the audio one frame on
  void CheckPauseFrame();

  std::filesystem::path docs;
  vq::iDevice* device = nullptr;
  std::unique_ptr<cAppStateMachine> app;
  std::unique_ptr<Loop> loop;
  bool driven = true;
  long long clockStep = 0;  // frames stepped, for the exact 1/60 s on a 10 MHz counter
  double pendingPause = 0;
  bool pauseArmed = false;  // focus events injected; the next drain delivers them
  uint32_t beforePause[3] = {};  // the frame before, where the band will lie
  int presentsAfterFrame = 0;
};

// Resident set size of this process now and at its peak, in KiB (from /proc/self/status).
struct Memory {
  long residentKiB = 0;
  long peakKiB = 0;
};
Memory ReadMemory();

// The best-score file as the game reads it: true when `path` parses into three rows whose names are
// 0 to 10 characters of A-Z and 0-9 and whose scores are in descending order.
bool BestScoreFileReadable(const std::filesystem::path& path, std::string* why = nullptr);

}  // namespace vqtest
