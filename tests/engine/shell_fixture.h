// Shared pieces of the engine shell's tests: a listener that records every callback, and a fixture
// that gives each test its own documents folder and current directory (inside the shared fixture's
// folder), and deletes the device it made.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "device.h"
#include "log.h"
#include "bass/testing.h"
#include "d3d8/testing.h"
#include "support/files.h"
#include "support/fixture.h"
#include "win32/testing.h"
#include "win32/win32.h"

namespace shelltest {

struct RecordingListener : vq::iDeviceListener {
  std::vector<std::string> calls;
  std::vector<vq::sInputEvent> events;
  std::vector<float> frameTimes;
  bool allowClose = true;
  // Called at each Update with its number (1 for the first); true ends the loop.
  std::function<bool(int)> onUpdate = [](int) { return true; };
  std::function<void()> onRender;
  std::function<void()> onDeactivate;
  int updates = 0;

  bool Update(float dt) override {
    calls.push_back("Update");
    frameTimes.push_back(dt);
    return onUpdate(++updates);
  }
  void Render() override {
    calls.push_back("Render");
    if (onRender) onRender();
  }
  bool QueryClose() override {
    calls.push_back("QueryClose");
    return allowClose;
  }
  bool OnDeviceReset() override {
    calls.push_back("OnDeviceReset");
    return true;
  }
  void OnDeactivate() override {
    calls.push_back("OnDeactivate");
    if (onDeactivate) onDeactivate();
  }
  void OnActivate() override { calls.push_back("OnActivate"); }
  void OnInput(const vq::sInputEvent* event) override {
    calls.push_back("OnInput");
    events.push_back(*event);
  }
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
};

using vqtest::ReadFile;

// Whether this process holds a file descriptor on the named file.
inline bool HeldOpen(const std::filesystem::path& file) {
  const std::filesystem::path target = std::filesystem::weakly_canonical(file);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::filesystem::path link = std::filesystem::read_symlink(entry.path(), ec);
    if (!ec && link == target) return true;
  }
  return false;
}

inline HINSTANCE TestInstance() {
  static int anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
}

class ShellTest : public vqtest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    docs = folder / "docs";
    work = folder / "work";
    std::filesystem::create_directories(docs);
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);
    plat::SetDocumentsFolder(docs.wstring().c_str());
  }

  void TearDown() override {
    delete vq::g_device;  // null when the test deleted it
    vq::LogClose();
    StandInTest::TearDown();
  }

  vq::cDevice* MakeDevice() {
    vq::iDevice* made = vq::CreateDevice(TestInstance());
    EXPECT_NE(made, nullptr);
    return static_cast<vq::cDevice*>(made);
  }

  // A device with a window and its input state, but no Direct3D, audio or log of its own.
  vq::cDevice* MakeWindowedDevice(RecordingListener* l) {
    vq::cDevice* d = MakeDevice();
    d->SetListener(l);
    EXPECT_TRUE(d->CreateMainWindow());
    d->InitInput();
    return d;
  }

  // Pretends the Direct3D start-up ran, which is all the window procedure asks about activation.
  static void GiveDirect3D(vq::cDevice* d) { d->d3d = Direct3DCreate8(D3D_SDK_VERSION); }

  // Drains the queue once the way the frame loop does; true when WM_QUIT was taken.
  static bool Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return true;
      DispatchMessageA(&msg);
    }
    return false;
  }

  std::string UserLog() const { return ReadFile(docs / "Marrowkin" / "vq_log.txt"); }

  std::filesystem::path docs, work;
};

}  // namespace shelltest
