/*
 * Runs the game's own frame loop under a test's control. A listener between the device and the
 * state machine forwards the engine's callbacks and, after the Render of each updated frame, calls
 * the test's hook and then moves the clock and the audio on. The constructor prepares folders,
 * clock and audio before it creates the device; Init, Run and Stop follow in that order. A pause
 * spans two frames: the hook injects it, and the next Update checks the picture it left.
 */
#include "game_run.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bass/testing.h"
#include "d3d8/testing.h"
#include "best_scores.h"
#include "resources.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace vqtest {

namespace fs = std::filesystem;

namespace {

constexpr long long kCounterFrequency = 10000000;  // the stand-in's counter, 10 MHz
constexpr DWORD kMixFramesPerFrame = 735;           // 44100 Hz / 60
// Inside the PAUSE band (0, 200)-(640, 280), left of its text.
constexpr int kBandProbe[3][2] = {{8, 205}, {8, 240}, {100, 275}};

HINSTANCE Instance() {
  static int anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
}

LONGLONG Counter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace

// Stands between the device and the state machine: everything is passed on unchanged, and a frame
// the loop ran (an Update followed by its Render, not a repaint) ends with the hook and a clock step.
struct GameRun::Loop : vq::iDeviceListener {
  GameRun* run = nullptr;
  const std::function<bool(GameRun&)>* afterFrame = nullptr;
  bool updated = false;
  bool stop = false;

  bool Update(float dt) override {
    // True ends the engine's loop. `quit` stays untouched here, so Run can tell the hook's stop
    // from the game's own end.
    if (stop) return true;
    // Has to come before the game's update: the next frame drawn would replace the picture under
    // test as the last one presented.
    if (run->pauseArmed) run->CheckPauseFrame();
    updated = true;
    run->gameSeconds += dt;
    if (run->app->Update(dt)) {
      run->quit = true;
      return true;
    }
    return false;
  }

  void Render() override {
    run->app->Render();
    // A repaint has no Update before it, so it counts no frame, calls no hook and leaves the clock
    // alone.
    if (!updated) return;
    updated = false;
    ++run->frames;
    if (afterFrame && !(*afterFrame)(*run)) stop = true;
    run->presentsAfterFrame = plat::d3d8test::PresentCount();
    run->Step();
  }

  bool QueryClose() override { return run->app->QueryClose(); }
  bool OnDeviceReset() override { return run->app->OnDeviceReset(); }
  void OnDeactivate() override { run->app->OnDeactivate(); }
  void OnActivate() override { run->app->OnActivate(); }
  void OnInput(const vq::sInputEvent* event) override { run->app->OnInput(event); }
};

GameRun::GameRun(const fs::path& dataFolder, const fs::path& docsFolder, bool drivenClock)
    : docs(docsFolder), loop(new Loop), driven(drivenClock) {
  fs::create_directories(docs);
  fs::current_path(dataFolder);
  plat::SetDocumentsFolder(docs.wstring().c_str());
  if (driven) {
    plat::SetCounterFrequency(kCounterFrequency);
    plat::SetFakeCounter(0);
  }
  // No sound card: the silent device mixes on this thread, one frame's worth per frame.
  plat::bass::FailDefaultDevice(true);
  // Applies with the real frame clock too: Step mixes the same amount per frame either way.
  plat::bass::UseDrivenClock(true);

  // As the program entry: the device, the registry, the state machine, the names, the listener.
  device = vq::CreateDevice(Instance());
  g_resources = CreateResources(device);
  app.reset(new cAppStateMachine(device));
  device->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
  device->SetString(vq::DS_CAPTION, "Marrowkin");
  loop->run = this;
  // The device gets a bare pointer. `loop` is a member, so it outlives the device, which Stop
  // deletes.
  device->SetListener(loop.get());
}

GameRun::~GameRun() { Stop(); }

bool GameRun::Init() { return device && device->Init(); }

bool GameRun::Run(const std::function<bool(GameRun&)>& afterFrame) {
  if (!device) return false;
  // The caller's function is borrowed only while Start runs. `frames`, `gameSeconds` and the clock
  // carry over from one Run to the next; `quit` does not.
  loop->afterFrame = &afterFrame;
  loop->stop = false;
  quit = false;
  device->Start();
  loop->afterFrame = nullptr;
  return quit;
}

void GameRun::Stop() {
  if (!device) return;
  delete g_resources;
  g_resources = nullptr;
  delete device;
  device = nullptr;
  // App(), Game() and Playing() dereference this pointer, so read the game's state before Stop.
  app.reset();
}

void GameRun::Step() {
  // Whole counter ticks that add up to exactly one sixtieth of a second per frame on average.
  const long long from = clockStep * kCounterFrequency / 60;
  ++clockStep;
  const long long to = clockStep * kCounterFrequency / 60;
  // The first three steps are 166666, 166667 and 166667 ticks, together 500000, exactly 3/60 s.
  LONGLONG ticks = to - from;
  // The hook runs before Step, so a pause's time is on the clock before the next frame. Pause(2.5)
  // adds 25000000 ticks, once; with the real clock it is dropped.
  if (pendingPause > 0) {
    ticks += (LONGLONG)(pendingPause * kCounterFrequency);
    pendingPause = 0;
  }
  if (driven) plat::SetFakeCounter(Counter() + ticks);
  plat::bass::Render(kMixFramesPerFrame);
}

void GameRun::Key(int virtualKey, bool down, bool repeat) { plat::InjectVirtualKey((BYTE)virtualKey, down, repeat); }

void GameRun::Click(int x, int y) {
  plat::InjectMouseButton(1, true, 1, x, y);
  plat::InjectMouseButton(1, false, 1, x, y);
}

void GameRun::Pause(double seconds) {
  plat::InjectFocus(false);
  plat::InjectFocus(true);
  pendingPause += seconds;
  pauseArmed = true;
  const plat::d3d8test::Frame frame = plat::d3d8test::LastPresented();
  // Taken now, while the last presented frame is still the undimmed one.
  for (int i = 0; i < 3; ++i) beforePause[i] = frame.width == 640 ? frame.At(kBandProbe[i][0], kBandProbe[i][1]) : 0;
  ++pauses;
}

// One check per Update. A pause that raises neither `pausesShown` nor `pausesUnchecked` is one
// whose frame was absent or looked wrong.
void GameRun::CheckPauseFrame() {
  pauseArmed = false;
  if (app->game.whiteFlash > 0.0f) {
    ++pausesUnchecked;
    return;
  }
  // No present since the hook returned means that the deactivation drew nothing.
  if (plat::d3d8test::PresentCount() <= presentsAfterFrame) return;
  const plat::d3d8test::Frame frame = plat::d3d8test::LastPresented();
  if (frame.width != 640 || frame.height != 480) return;
  bool bright = false;
  for (int i = 0; i < 3; ++i) {
    const uint32_t under = beforePause[i], shown = frame.At(kBandProbe[i][0], kBandProbe[i][1]);
    for (int shift : {0, 8, 16}) {
      const int c = (int)((under >> shift) & 0xFF), d = (int)((shown >> shift) & 0xFF);
      // A channel of 200 should become 200 * 77 / 255 = 60, so 58 to 62 pass.
      if (std::abs(d - c * (255 - 178) / 255) > 2) return;  // black at alpha 178 over the picture
      bright = bright || c >= 100;
    }
  }
  // A dark picture proves nothing: a channel of 2 should become 0, and an undimmed 2 is still
  // within the tolerance. One channel of 100 or more is enough.
  if (!bright) {
    ++pausesUnchecked;
    return;
  }
  ++pausesShown;
}

Memory ReadMemory() {
  Memory m;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream in(line);
    std::string key;
    long value = 0;
    in >> key >> value;
    // Lines with text after the key fail the number's extraction and match neither name. If the
    // file cannot be opened, both figures stay 0.
    if (key == "VmRSS:") m.residentKiB = value;
    if (key == "VmHWM:") m.peakKiB = value;
  }
  return m;
}

bool BestScoreFileReadable(const fs::path& path, std::string* why) {
  auto fail = [&](const std::string& reason) {
    // Written on failure only; a readable file leaves the caller's string as it was.
    if (why) *why = reason;
    return false;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot be opened");
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > (size_t)kBestScoreFileMax) return fail("longer than the game reads");
  std::string names[kBestScoreRows];
  vq::i32 scores[kBestScoreRows] = {};
  const int rows = ReadBestScores(reinterpret_cast<const vq::u8*>(bytes.data()), (int)bytes.size(), names, scores);
  if (rows != kBestScoreRows) return fail("holds " + std::to_string(rows) + " rows");
  for (int i = 0; i < kBestScoreRows; ++i) {
    if (names[i].size() > (size_t)kBestNameMax) return fail("name too long: " + names[i]);
    for (char c : names[i])
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return fail("name with other characters: " + names[i]);
    // Equal neighbours pass: 5, 5, 3 is in order, 5, 3, 4 is not.
    if (i > 0 && scores[i] > scores[i - 1]) return fail("scores out of order");
  }
  return true;
}

}  // namespace vqtest
