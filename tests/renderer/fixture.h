// The renderer tests' fixture: a log of its own in the test's folder, a device made the way
// Init makes it (window, then Direct3D), and helpers for the call journal and the log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "d3d8/testing.h"
#include "device.h"
#include "support/fixture.h"
#include "vq/vq.h"

namespace rendertest {

// Records the reset callbacks; `resetResult` is what OnDeviceReset answers, `onReset` runs inside it.
struct ResetListener : vq::iDeviceListener {
  bool Update(float) override { return true; }
  void Render() override {}
  bool OnDeviceReset() override {
    ++resets;
    if (onReset) onReset();
    return resetResult;
  }
  int resets = 0;
  bool resetResult = true;
  void (*onReset)() = nullptr;
};

class RendererTest : public vqtest::StandInTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A device with its window; with `startD3D` also Direct3D (which must succeed).
  vq::cDevice* MakeDevice(bool startD3D = true);
  // Deletes the device, whose shut-down closes the log, and starts a fresh log.
  void DropDevice();
  std::string Log() const;
  // Journal entries since the last ClearJournal whose method is one of `methods` (all when empty).
  static std::vector<std::string> Calls(const std::vector<std::string>& methods = {});
  static int CountCalls(const std::string& method);
  // Draws a whole frame: BeginScene, the layer filled by `fill`, EndLayer, EndScene.
  template <typename F>
  void Frame(F fill) {
    dev->BeginScene();
    vq::iLayer* layer = dev->BeginLayer();
    fill(static_cast<vq::cLayer*>(layer));
    dev->EndLayer();
    dev->EndScene();
  }
  // One op of one quad at (x, y) of size w x h in the layer's current draw state.
  static void Quad(vq::cLayer* layer, float x, float y, float w, float h, vq::sColor colour);

  vq::cDevice* dev = nullptr;
  std::filesystem::path logPath;
};

}  // namespace rendertest
