// The game's frame: the real cGame's Update and Render with the rasteriser behind them, on the program's
// device headless, the present left out (the stand-in skips it). Three scenes:
//   game_frame_title  the title screen at power 0
//   game_frame_play   play at stage 1 with its few pills on the field
//   game_frame_busy   stage 13's limits with the field full, the particle and ring pools full, all 25
//                     toxic bubbles up, the scanlines at power 1; the argument is the rasteriser's threads
// Before them, the start-up: from the start of main to the first presented frame (the loading screen)
// and to the end of loading (all 30 data files in, the game's first frame next), on the real clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "d3d8/testing.h"
#include "game_run.h"
#include "support/standins.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const Clock::time_point g_mainStart = Clock::now();
std::unique_ptr<vqtest::GameRun> g_run;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The start-up on the real clock, the program's way: device, registry, state machine, Init, then the
// frame loop until loading is done. Leaves the game in its first frame (the logo).
void StartGame() {
  const fs::path folder = fs::temp_directory_path() / "marrowkin-bench";
  fs::remove_all(folder);
  vqtest::GameRun* run = new vqtest::GameRun(VQ_GAME_DATA_DIR, folder / "docs", false);
  g_run.reset(run);
  if (!run->Init()) {
    std::fprintf(stderr, "the device did not start\n");
    std::exit(1);
  }
  Clock::time_point firstFrame{}, loaded{};
  run->Run([&](vqtest::GameRun& r) {
    if (r.frames == 1) firstFrame = Clock::now();
    if (r.Playing()) {
      loaded = Clock::now();
      return false;
    }
    return true;
  });
  std::printf("start-up: first frame presented %.1f ms after main began, loading done at %.1f ms (%ld frames)\n",
              Ms(firstFrame - g_mainStart), Ms(loaded - g_mainStart), run->frames);
  std::fflush(stdout);
  plat::d3d8test::SkipPresents(true);
}

constexpr float kDt = 1.0f / 60.0f;

void Frame(cGame& game) {
  game.Update(kDt);
  game.Render();
}

void game_frame_title(benchmark::State& state) {
  cGame& game = g_run->Game();
  plat::d3d8test::SetRasterThreads(1);
  game.NewGame();
  game.mode = MODE_TITLE;
  game.titlePhase = FADE_SHOWN;
  game.titleFade = 1.0f;
  game.whiteFlash = 0.0f;
  for (auto _ : state) {
    Frame(game);
    game.titlePhase = FADE_SHOWN;  // no key ends it
  }
}

void game_frame_play(benchmark::State& state) {
  cGame& game = g_run->Game();
  plat::d3d8test::SetRasterThreads(1);
  game.NewGame();
  game.mode = MODE_PLAY;
  game.hero.Appear();
  // Two seconds in: the first pills have grown in.
  for (int i = 0; i < 120; ++i) Frame(game);
  int pills = 0;
  for (const cPill& item : game.pillField.items) pills += item.state != PILL_FREE;
  for (auto _ : state) {
    Frame(game);
    game.toxic = 0.0f;
  }
  state.counters["items"] = pills;
}

void game_frame_busy(benchmark::State& state) {
  cGame& game = g_run->Game();
  plat::d3d8test::SetRasterThreads((int)state.range(0));
  game.NewGame();
  game.mode = MODE_PLAY;
  game.hero.Appear();
  game.SetStage(12);
  game.power = game.powerTarget = 1.0f;
  // Ten seconds in, every limit is reached: 20 skulls, 20 sleep pills, 60 power pills.
  for (int i = 0; i < 600; ++i) {
    Frame(game);
    game.toxic = 0.0f;
    game.power = game.powerTarget = 1.0f;
  }
  for (int i = 0; i < 50; ++i) game.toxicBubbles.Trigger(0.5f);
  int items = 0, bubbles = 0;
  for (const cPill& item : game.pillField.items) items += item.state != PILL_FREE;
  for (const sToxicBubble& b : game.toxicBubbles.bubbles) bubbles += b.alpha > 0.0f;
  vq::u32 seed = 1;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (auto _ : state) {
    state.PauseTiming();
    // Top both pools up: spawns past the last free slot are dropped.
    for (int i = 0; i < cParticles::kCount; ++i)
      game.particles.SpawnBubble(vq::vec2((float)(next() % 640), (float)(next() % 480)), 0x80FFFFFFu);
    for (int i = 0; i < cRingPool::kCount; ++i)
      game.rings.Spawn(vq::vec2((float)(next() % 640), (float)(next() % 480)), 0xFF000000u, 30.0f, 5.0f);
    game.toxic = 0.0f;  // the skulls' hits must not end the game
    game.power = game.powerTarget = 1.0f;
    state.ResumeTiming();
    Frame(game);
  }
  state.counters["items"] = items;
  state.counters["bubbles"] = bubbles;
}

}  // namespace

BENCHMARK(game_frame_title)->Unit(benchmark::kMillisecond);
BENCHMARK(game_frame_play)->Unit(benchmark::kMillisecond);
BENCHMARK(game_frame_busy)->Arg(1)->Arg((int)std::thread::hardware_concurrency())->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  vqtest::ResetStandIns();
  StartGame();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_run.reset();
  vqtest::ResetStandIns();
  return 0;
}
