// The application's top level: the loading screen's squares, the state machine's hand-over from loading
// to the game and its pause on deactivation, a whole run of the program through the real stand-ins,
// and the executable's exit status when the engine cannot start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "app.h"
#include "bass/testing.h"
#include "d3d8/testing.h"
#include "support/files.h"
#include "support/fixture.h"
#include "support/game_data.h"
#include "win32/testing.h"

namespace {

namespace fs = std::filesystem;
using plat::d3d8test::Frame;

constexpr vq::u32 kWhite = 0xFFFFFFFFu;

vq::u32 Rgb(vq::u32 argb) { return argb & 0xFFFFFFu; }

struct LoadingScreen : vqtest::StandInTest {
  vqtest::HeadlessEngine engine;

  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_TRUE(engine.Start(folder));
    g_resources = new cResourceManager(engine.Device());
    engine.AtStop([] {
      delete g_resources;
      g_resources = nullptr;
    });
  }
  // A registry of `count` records of which `loaded` are in; records without a loader make nothing.
  Frame Show(int count, int loaded) {
    g_resources->count = 0;
    for (int i = 0; i < count; ++i) g_resources->AddResource(RESOURCE_NONE, "none", "");
    g_resources->loaded = loaded;
    cLoading loading(engine.Device());
    loading.Render();
    return plat::d3d8test::LastPresented();
  }
};

TEST_F(LoadingScreen, TenOfThirtyFillTheFirstSquareOpaque) {
  const Frame f = Show(30, 10);
  ASSERT_EQ(f.width, 640);
  const vq::u32 red = 0x990000u;
  // The square (235, 215)-(285, 265): pixels 235..284 and 215..264.
  for (int x : {235, 260, 284})
    for (int y : {215, 240, 264}) EXPECT_EQ(Rgb(f.At(x, y)), red) << x << "," << y;
  for (auto p : {std::pair<int, int>{234, 240}, {285, 240}, {260, 214}, {260, 265}, {320, 240}, {380, 240}})
    EXPECT_EQ(f.At(p.first, p.second), kWhite) << p.first << "," << p.second;
}

TEST_F(LoadingScreen, ElevenOfThirtyStartTheSecondSquareSmallAndFaint) {
  const Frame f = Show(30, 11);
  ASSERT_EQ(f.width, 640);
  EXPECT_EQ(Rgb(f.At(260, 240)), 0x990000u);
  // Half-size about 2.5: a 5 x 5 spot with a tenth of the red over the white.
  const vq::u32 centre = f.At(320, 240);
  const int g = (int)((centre >> 8) & 0xFF), r = (int)((centre >> 16) & 0xFF);
  EXPECT_NEAR(g, 230, 4);
  EXPECT_GT(r, g);
  int spot = 0;
  for (int y = 230; y < 250; ++y)
    for (int x = 310; x < 330; ++x) {
      if (f.At(x, y) == kWhite) continue;
      ++spot;
      EXPECT_EQ(f.At(x, y), centre) << x << "," << y;
    }
  EXPECT_EQ(spot, 25);
}

TEST_F(LoadingScreen, ThirtyOfThirtyShowThreeOpaqueSquares) {
  const Frame f = Show(30, 30);
  ASSERT_EQ(f.width, 640);
  for (int x : {260, 320, 380}) EXPECT_EQ(Rgb(f.At(x, 240)), 0x990000u) << x;
  // Two full squares, then the growing one: its half-size a hair below 25 lands on the same corners.
  const std::vector<const vq::cOp*> ops = vqtest::Ops(engine.Layer());
  ASSERT_EQ(ops.size(), 1u);
  const std::vector<vq::sVertex> v = vqtest::Vertices(*ops[0]);
  ASSERT_EQ(v.size(), 12u);
  float left[3] = {1e9f, 1e9f, 1e9f}, right[3] = {-1e9f, -1e9f, -1e9f};
  for (size_t i = 0; i < v.size(); ++i) {
    left[i / 4] = std::min(left[i / 4], v[i].x);
    right[i / 4] = std::max(right[i / 4], v[i].x);
  }
  EXPECT_EQ(left[0], 235.0f);
  EXPECT_EQ(right[1], 345.0f);
  EXPECT_EQ(left[2], 355.0f);
  EXPECT_EQ(right[2], 405.0f);
  for (const vq::sVertex& vertex : v) EXPECT_EQ((vq::u32)vertex.colour, 0xFF990000u);
}

TEST_F(LoadingScreen, NothingLoadedYetIsWhiteAlone) {
  for (auto c : {std::pair<int, int>{30, 0}, {0, 0}}) {
    const Frame f = Show(c.first, c.second);
    ASSERT_EQ(f.width, 640);
    for (int y = 0; y < 480; y += 5)
      for (int x = 0; x < 640; x += 5) ASSERT_EQ(f.At(x, y), kWhite) << x << "," << y;
  }
}

TEST_F(LoadingScreen, WithNothingRegisteredTheFirstUpdateReportsDone) {
  cLoading loading(engine.Device());
  EXPECT_TRUE(loading.Update(0.0f));
  g_resources->AddResource(RESOURCE_NONE, "a", "");
  g_resources->AddResource(RESOURCE_NONE, "b", "");
  EXPECT_FALSE(loading.Update(0.0f));
  EXPECT_EQ(g_resources->GetLoadedCount(), 1);
  EXPECT_FALSE(loading.Update(0.0f));
  EXPECT_EQ(g_resources->GetLoadedCount(), 2);
  EXPECT_TRUE(loading.Update(0.0f));  // one more frame shows the full display before reporting done
}

// ---- The state machine over the real registry.

struct StateMachine : vqtest::StandInTest {
  vqtest::HeadlessEngine engine;

  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_TRUE(engine.Start(folder));
    fs::current_path(VQ_GAME_DATA_DIR);
    g_resources = CreateResources(engine.Device());
    engine.AtStop([] {
      delete g_resources;
      g_resources = nullptr;
    });
  }
};

TEST_F(StateMachine, LoadsOneFilePerFrameThenHandsTheNextFrameToTheGame) {
  cAppStateMachine app(engine.Device());
  EXPECT_EQ(app.state, APP_LOADING);
  EXPECT_EQ(app.pendingState, APP_NONE);

  vq::sInputEvent key;
  key.type = vq::EVENT_KEY_DOWN;
  key.code = ' ';
  for (int frame = 0; frame < 30; ++frame) {
    EXPECT_FALSE(app.Update(0.016f));
    app.OnInput(&key);  // dropped while loading
    app.Render();
    EXPECT_EQ(g_resources->GetLoadedCount(), frame + 1);
    EXPECT_EQ(app.state, APP_LOADING);
  }
  EXPECT_FALSE(app.game.initialised);
  const int presents = plat::d3d8test::PresentCount();
  EXPECT_FALSE(app.Update(0.016f));  // done: the game is initialised and started in this frame
  EXPECT_TRUE(app.game.initialised);
  EXPECT_EQ(app.game.mode, MODE_LOGO);
  EXPECT_EQ(app.pendingState, APP_GAME);
  EXPECT_EQ(app.state, APP_LOADING);
  app.Render();  // still the loading screen, complete
  EXPECT_EQ(plat::d3d8test::PresentCount(), presents + 1);
  EXPECT_EQ(Rgb(plat::d3d8test::LastPresented().At(320, 240)), 0x990000u);
  EXPECT_EQ(app.state, APP_GAME);
  EXPECT_EQ(app.pendingState, APP_NONE);

  app.OnInput(&key);
  EXPECT_TRUE(app.game.logoScreen.skipping);  // input reaches the game now
  EXPECT_FALSE(app.Update(0.016f));
  app.Render();
  EXPECT_NE(Rgb(plat::d3d8test::LastPresented().At(320, 240)), 0x990000u);
}

TEST_F(StateMachine, DeactivationPausesTheDeviceAndTheGameInEveryState) {
  cAppStateMachine app(engine.Device());
  app.OnDeactivate();
  EXPECT_TRUE(engine.Device()->GetBool(vq::DB_PAUSED));
  EXPECT_TRUE(app.game.suspended);
  app.OnActivate();
  EXPECT_FALSE(engine.Device()->GetBool(vq::DB_PAUSED));
  EXPECT_TRUE(app.game.suspended);  // the game leaves its pause at its own next Update

  while (app.state == APP_LOADING) {
    app.Update(0.016f);
    app.Render();
  }
  app.Update(0.016f);
  EXPECT_FALSE(app.game.suspended);
  app.OnDeactivate();
  EXPECT_TRUE(app.game.suspended);
  EXPECT_TRUE(plat::bass::OutputPaused());
  app.OnActivate();
  app.Update(0.016f);
  EXPECT_FALSE(plat::bass::OutputPaused());
}

// ---- The whole program, as its entry runs it, with a driven clock and scripted input.

// Stands between the device and the state machine: each frame advances the clock by one frame time
// and queues the input that the next frame's message drain delivers.
struct Player : vq::iDeviceListener {
  cAppStateMachine& app;
  double time = 0;  // seconds since the game's first frame
  int frames = 0;
  int loadingFrames = 0;
  double playStart = -1;
  int lastStep = -1;
  bool sawTitle = false;
  bool pressedEscape = false;
  Frame playFrame;
  static constexpr int kFrameMs = 40;

  explicit Player(cAppStateMachine& a) : app(a) {}

  void Tap(BYTE vk) {
    plat::InjectVirtualKey(vk, true);
    plat::InjectVirtualKey(vk, false);
  }

  bool Update(float dt) override {
    ++frames;
    if (frames > 20000) return true;  // a run that never ends fails below, not by the timeout
    bool end = app.Update(dt);
    plat::AdvanceFakeClock(kFrameMs);
    if (app.state == APP_LOADING) {
      ++loadingFrames;
      return end;
    }
    time += dt;
    cGame& game = app.game;
    switch (game.mode) {
      case MODE_LOGO:
        if (time > 1.0 && !game.logoScreen.skipping) Tap(VK_SPACE);
        break;
      case MODE_TITLE:
        sawTitle = true;
        if (game.titlePhase == FADE_SHOWN && !game.quitting) {
          if (playStart < 0) Tap(VK_RETURN);
          else if (!pressedEscape) { Tap(VK_ESCAPE); pressedEscape = true; }
        }
        break;
      case MODE_PLAY: {
        if (playStart < 0) playStart = time;
        const double t = time - playStart;
        if (t > 60.0 && !pressedEscape) {
          Tap(VK_ESCAPE);
          pressedEscape = true;
          break;
        }
        // Walk right and left in turns, jumping now and then and beating the wings in the air.
        const int step = (int)(t / 0.4);
        const int phase = step % 20;
        if (step != lastStep) {
          lastStep = step;
          if (phase == 0) plat::InjectVirtualKey(VK_RIGHT, true);
          if (phase == 8) plat::InjectVirtualKey(VK_RIGHT, false);
          if (phase == 10) plat::InjectVirtualKey(VK_LEFT, true);
          if (phase == 18) plat::InjectVirtualKey(VK_LEFT, false);
          if (phase == 3 || phase == 13) plat::InjectVirtualKey(VK_UP, true);
          if (phase == 4 || phase == 14) {
            plat::InjectVirtualKey(VK_UP, false);
            plat::InjectVirtualKey(VK_UP, true);
          }
          if (phase == 6 || phase == 16) plat::InjectVirtualKey(VK_UP, false);
        }
        if (t > 30.0 && playFrame.width == 0) playFrame = plat::d3d8test::LastPresented();
        break;
      }
      case MODE_GAME_OVER:
        // Should the skulls win: confirm a name, leave for the title, and quit from there.
        if (game.bestPlace < 3) {
          Tap('R');
          Tap(VK_RETURN);
        } else if (game.gameOverPhase == FADE_SHOWN) {
          Tap(VK_SPACE);
        }
        playStart = 0;
        break;
    }
    return end;
  }
  void Render() override { app.Render(); }
  bool QueryClose() override { return app.QueryClose(); }
  bool OnDeviceReset() override { return app.OnDeviceReset(); }
  void OnDeactivate() override { app.OnDeactivate(); }
  void OnActivate() override { app.OnActivate(); }
  void OnInput(const vq::sInputEvent* event) override { app.OnInput(event); }
};

struct WholeRun : vqtest::StandInTest {};

TEST_F(WholeRun, LoadsShowsTheLogoAndTitlePlaysAMinuteAndQuitsThroughTheFade) {
  plat::SetFakeCounter(0);
  vqtest::HeadlessEngine engine;
  ASSERT_TRUE(engine.Make(folder));
  fs::current_path(VQ_GAME_DATA_DIR);
  vq::iDevice* device = engine.Device();
  g_resources = CreateResources(device);
  engine.AtStop([] {
    delete g_resources;
    g_resources = nullptr;
  });
  cAppStateMachine app(device);
  Player player(app);
  device->SetListener(&player);
  ASSERT_TRUE(device->Init());
  EXPECT_TRUE(device->Start());

  EXPECT_LT(player.frames, 20000) << "the run did not end";
  EXPECT_EQ(player.loadingFrames, 31);
  EXPECT_EQ(g_resources->GetLoadedCount(), 30);
  EXPECT_TRUE(player.sawTitle);
  EXPECT_TRUE(player.pressedEscape);
  EXPECT_TRUE(app.game.quitting);
  EXPECT_LT(app.game.quitFade, 0.0f);
  EXPECT_GT(player.time - player.playStart, 60.9);
  EXPECT_TRUE(app.game.hero.appeared);
  for (const cMusicTrack& t : app.game.tracks) EXPECT_EQ(t.volume, app.game.quitFade);

  // Half a minute into play the field is drawn; the last frame is the quit fade's, almost black.
  ASSERT_EQ(player.playFrame.width, 640);
  EXPECT_NE(player.playFrame.At(320, 100), player.playFrame.At(320, 460));
  const Frame last = plat::d3d8test::LastPresented();
  long brightness = 0;
  for (int y = 0; y < 480; y += 4)
    for (int x = 0; x < 640; x += 4) brightness += (last.At(x, y) >> 8) & 0xFF;
  EXPECT_LT(brightness / (160 * 120), 16);

  engine.Stop();
  const std::string log = vqtest::ReadFile(engine.LogPath());
  EXPECT_EQ(log.rfind("vqDevice started..\n", 0), 0u) << log;
  EXPECT_NE(log.find("\tApplication: Marrowkin\n"), std::string::npos);
  EXPECT_EQ(log.find("failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("Can't"), std::string::npos) << log;
  ASSERT_GE(log.size(), 11u);
  EXPECT_EQ(log.substr(log.size() - 11), "\nThe End...");
  // No name was confirmed, so no best-score file was written.
  if (app.game.bestPlace != 5) {
    EXPECT_FALSE(fs::exists(engine.docs / "Marrowkin" / "hs.dat"));
  }
}

// ---- The executable.

TEST(Executable, ExitsWithStatusOneAndSaysSoWhenTheEngineCannotStart) {
  // The log's place is taken by a folder, so the engine's start-up fails at once.
  const fs::path home = vqtest::MakeTestFolder(VQ_TEST_OUT_DIR);
  fs::create_directories(home / "Marrowkin" / "vq_log.txt");
  const fs::path err = home / "stderr.txt";
  const std::string command = "XDG_DATA_HOME='" + home.string() + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                              std::string(VQ_GAME_EXECUTABLE) + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(vqtest::ReadFile(err).find("vqDevice initialization error."), std::string::npos);
}

}  // namespace
