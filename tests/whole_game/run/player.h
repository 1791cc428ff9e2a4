// A seeded random player for whole-game runs. After each frame it looks at the game and injects the
// next frame's window events: it skips the logo and starts play after random waits; in play it walks,
// jumps and flaps toward the nearest power pill, and from the stage that brings skulls on toward the
// nearest born skull, jumping up into it from below (a hit, not a stomp), so that games end in a few
// minutes; it types random names on the game-over screen and confirms them; and now and then it
// presses other keys, auto-repeats, clicks, and takes the focus away and back.
//
// Its own generator (std::mt19937) decides; the engine's generator is left to the game alone.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "game_run.h"

namespace vqtest {

class RandomPlayer {
 public:
  explicit RandomPlayer(uint32_t seed) : rng(seed) {}

  void Act(GameRun& run);

  bool seekSkulls = true;       // from the skull stages on, go for the skulls
  // The player eats too slowly to leave the first stages, or to keep the power that reaches the
  // skulls up high. With this set, each game is moved on at its first frame to a stage with many
  // skulls (10 to 13 as shown), as the stage advance sets it, and whenever the power target has
  // fallen below 0.4 (the hero awake) it is raised to 0.4 to 1, which power then climbs to and falls
  // from by the play rules. Games then end in a minute or two.
  bool towardGameOver = false;
  double pausesPerMinute = 3;   // focus lost and regained

  // What it did.
  long keyPresses = 0;
  long clicks = 0;
  int namesTyped = 0;

 private:
  bool Chance(double perFrame) { return std::uniform_real_distribution<double>(0, 1)(rng) < perFrame; }
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  void Press(int vk);          // down and up in the same frame
  void AnyKey();               // a key or a click that no screen treats specially (never Escape)
  void Hold(int slot, bool down);
  void ReleaseAll();
  void Play(GameRun& run);
  void GameOver(GameRun& run);

  std::mt19937 rng;
  bool held[3] = {false, false, false};  // left, right, up as the player holds them
  int lastMode = -1;
  int decideIn = 0;       // frames until the next choice of target
  int targetSlot = -1;    // item slot aimed at, -1 to wander
  int wanderDir = 0;
  int nameLength = 0;     // keys to type before Enter
  int typed = 0;
};

}  // namespace vqtest
