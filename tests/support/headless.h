// A real engine device started headless through the stand-ins, for tests of what draws and plays
// through it: start it in the test's folder, draw into its layer, read the ops back or render the
// layer through the rasteriser and read the presented frame.
//
//   vqtest::HeadlessEngine engine;
//   ASSERT_TRUE(engine.Start(folder));            // Init: window, Direct3D, audio, log
//   ASSERT_TRUE(vqtest::LoadGameData(engine));    // optional, game suites: g_resources with the 30 files
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "d3d8/testing.h"
#include "vq/vq.h"

namespace vq {
class cDevice;
}

namespace vqtest {

class HeadlessEngine {
 public:
  HeadlessEngine() = default;
  ~HeadlessEngine() { Stop(); }

  // Makes the device (named "Marrowkin") and runs Init; its user folder and log go under
  // `folder`/docs. The stand-ins must be fresh (vqtest::StandInTest). False when Init fails.
  bool Start(const std::filesystem::path& folder);
  // Only makes and names the device, for tests that set it up further before Init.
  bool Make(const std::filesystem::path& folder);
  // Runs what was added by AtStop (the registry) in reverse, then deletes the device.
  void Stop();
  // Runs `step` at Stop, before the device goes.
  void AtStop(std::function<void()> step) { stopSteps.push_back(std::move(step)); }

  // Clears the back buffer, begins the scene and the layer; the layer's draw state is reset.
  vq::cLayer* BeginFrame(vq::sColor clear = 0xFF000000u);
  // Ends the layer (sorts and draws it) and the scene, which presents; returns the presented frame.
  plat::d3d8test::Frame EndFrame();
  // BeginFrame, `draw` into the layer, EndFrame.
  plat::d3d8test::Frame Render(const std::function<void(vq::cLayer*)>& draw, vq::sColor clear = 0xFF000000u);

  vq::iDevice* Device() const;
  // The device's one layer (its ops stay readable after EndFrame, until the next BeginFrame).
  vq::cLayer* Layer() const;
  // The user's log: docs/Marrowkin/vq_log.txt (complete once the device has gone).
  std::filesystem::path LogPath() const { return docs / "Marrowkin" / "vq_log.txt"; }

  vq::cDevice* device = nullptr;
  std::filesystem::path docs;

 private:
  std::vector<std::function<void()>> stopSteps;
  HeadlessEngine(const HeadlessEngine&) = delete;
  HeadlessEngine& operator=(const HeadlessEngine&) = delete;
};

// The layer's committed ops: in commit order until EndLayer, in draw order after it (they stay
// readable until the next BeginLayer).
std::vector<const vq::cOp*> Ops(const vq::iLayer* layer);
// One op's vertices, and its indices (relative to the op's first vertex).
std::vector<vq::sVertex> Vertices(const vq::cOp& op);
std::vector<vq::u16> Indices(const vq::cOp& op);
// The vertices of every committed op of the layer, op after op.
std::vector<vq::sVertex> LayerVertices(const vq::iLayer* layer);

}  // namespace vqtest
