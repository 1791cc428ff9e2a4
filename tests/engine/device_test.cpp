// The device: the singleton, settings by id (unknown ids included), the input-state operations and
// the frame loop through the real message queue.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "shell_fixture.h"
#include "win32/shared.h"

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

// Drives a cDevice through creation, settings, the Start loop and its input state. Loop tests use
// a RecordingListener, whose onUpdate hook injects input, moves the fake clock or posts a quit,
// and whose return value of true ends the loop. Each pass handles messages first, then calls
// Update, then Render unless Update ended the loop. Expected call lists and frame times therefore
// depend on exactly when a hook acts within a frame.
class DeviceTest : public ShellTest {};

}  // namespace

TEST_F(DeviceTest, OneDeviceAtATime) {
  vq::iDevice* first = vq::CreateDevice(TestInstance());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(vq::g_device, first);
  // A second create while one device lives returns null; the deletion below clears g_device, and
  // only then does creation succeed again.
  EXPECT_EQ(vq::CreateDevice(TestInstance()), nullptr);
  delete first;
  EXPECT_EQ(vq::g_device, nullptr);
  vq::iDevice* second = vq::CreateDevice(TestInstance());
  EXPECT_NE(second, nullptr);
}

TEST_F(DeviceTest, DefaultsAndStagingVertices) {
  vq::cDevice* d = MakeDevice();
  EXPECT_EQ(d->instance, TestInstance());
  EXPECT_EQ(d->GetInt(vq::DI_WIDTH), 640);
  EXPECT_EQ(d->GetInt(vq::DI_HEIGHT), 480);
  EXPECT_EQ(d->GetInt(vq::DI_BITS_PER_PIXEL), 32);
  EXPECT_EQ(d->GetInt(vq::DI_VIRTUAL_WIDTH), 640);
  EXPECT_EQ(d->GetInt(vq::DI_VIRTUAL_HEIGHT), 480);
  EXPECT_TRUE(d->GetBool(vq::DB_WINDOWED));
  EXPECT_FALSE(d->GetBool(vq::DB_PAUSED));
  EXPECT_STREQ(d->GetString(vq::DS_APPLICATION_NAME), "vqApplication");
  EXPECT_STREQ(d->GetString(vq::DS_CAPTION), "vqApplication");
  EXPECT_STREQ(d->GetString(vq::DS_LOG_FILE), "vq_log.txt");
  EXPECT_STREQ(d->GetWString(vq::DW_USER_FOLDER), L"");
  EXPECT_EQ(d->GetListener(), nullptr);
  EXPECT_EQ(d->GetTimer(), &d->timer);
  EXPECT_EQ(d->GetInput(), &d->inputState);
  // The layer's staging pointers refer to arrays inside the device itself, so they are valid only
  // as long as this device is.
  EXPECT_EQ(d->layer.vertexStaging, d->stagingVertices);
  EXPECT_EQ(d->layer.indexStaging, d->stagingIndices);
  for (const vq::sVertex& v : d->stagingVertices) ASSERT_EQ(v.z, 0.0f);
  for (vq::u8 flag : d->inputState.keyFlags) ASSERT_EQ(flag, 0);
}

TEST_F(DeviceTest, SettingsStoreKnownIdsAndIgnoreUnknownOnes) {
  vq::cDevice* d = MakeDevice();
  const vq::eDeviceInt ints[] = {vq::DI_WIDTH, vq::DI_HEIGHT, vq::DI_BITS_PER_PIXEL, vq::DI_VIRTUAL_WIDTH,
                                 vq::DI_VIRTUAL_HEIGHT};
  // Each id gets its own value, 100 to 104, so the later check that the width is still 100 shows
  // that no other id wrote into its slot.
  int value = 100;
  for (vq::eDeviceInt id : ints) {
    d->SetInt(id, value);
    EXPECT_EQ(d->GetInt(id), value);
    ++value;
  }
  // Unknown integer ids read as 0 even after a set, while unknown strings read as "unknown" and
  // unknown booleans as false.
  for (int id : {0, 1, 2, 8, -1, 1000}) {
    d->SetInt(static_cast<vq::eDeviceInt>(id), 5);
    EXPECT_EQ(d->GetInt(static_cast<vq::eDeviceInt>(id)), 0) << id;
  }
  for (int id : {-1, 2, 3, 99}) {
    d->SetBool(static_cast<vq::eDeviceBool>(id), true);
    EXPECT_FALSE(d->GetBool(static_cast<vq::eDeviceBool>(id))) << id;
    d->SetWString(static_cast<vq::eDeviceWString>(id), L"x");
    EXPECT_STREQ(d->GetWString(static_cast<vq::eDeviceWString>(id)), L"unknown") << id;
    // Id 2 is unknown as a boolean and as a wide string but known as a narrow string, so just the
    // last check is skipped for it.
    if (id == 2) continue;  // the log file name
    d->SetString(static_cast<vq::eDeviceString>(id), "x");
    EXPECT_STREQ(d->GetString(static_cast<vq::eDeviceString>(id)), "unknown") << id;
  }
  // Nothing known changed.
  EXPECT_EQ(d->GetInt(vq::DI_WIDTH), 100);
  EXPECT_STREQ(d->GetString(vq::DS_APPLICATION_NAME), "vqApplication");
  EXPECT_FALSE(d->GetBool(vq::DB_PAUSED));
  EXPECT_TRUE(d->GetBool(vq::DB_WINDOWED));

  d->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
  d->SetString(vq::DS_CAPTION, "Caption");
  EXPECT_STREQ(d->GetString(vq::DS_APPLICATION_NAME), "Marrowkin");
  EXPECT_STREQ(d->GetString(vq::DS_CAPTION), "Caption");
  d->SetWString(vq::DW_USER_FOLDER, L"/some\\folder");
  EXPECT_STREQ(d->GetWString(vq::DW_USER_FOLDER), L"/some\\folder");
  // Before Init the windowed setting is only stored.
  d->SetBool(vq::DB_WINDOWED, false);
  EXPECT_FALSE(d->GetBool(vq::DB_WINDOWED));
}

TEST_F(DeviceTest, CurrentDirectorySetting) {
  vq::cDevice* d = MakeDevice();
  EXPECT_EQ(fs::path(d->GetWString(vq::DW_CURRENT_DIRECTORY)), work);
  // This setting acts on the process: storing it changes the real working directory, and reading
  // it back reports that directory.
  d->SetWString(vq::DW_CURRENT_DIRECTORY, docs.wstring().c_str());
  EXPECT_EQ(fs::current_path(), docs);
  EXPECT_EQ(fs::path(d->GetWString(vq::DW_CURRENT_DIRECTORY)), docs);
}

TEST_F(DeviceTest, ClearingPausedTicksTheTimer) {
  plat::SetFakeCounter(0);
  vq::cDevice* d = MakeDevice();
  // Reset while the fake counter is 0, so lastTick starts at 0 and the checks below can tell
  // whether a tick happened.
  d->timer.Reset();
  // At a million counts a second one count is one microsecond, so the counter values below read
  // directly as microseconds.
  plat::SetCounterFrequency(1000000);
  plat::SetFakeCounter(2000);
  d->SetBool(vq::DB_PAUSED, true);  // no tick
  EXPECT_TRUE(d->GetBool(vq::DB_PAUSED));
  EXPECT_EQ(d->timer.lastTick, 0u);
  d->SetBool(vq::DB_PAUSED, false);
  EXPECT_FALSE(d->GetBool(vq::DB_PAUSED));
  EXPECT_EQ(d->timer.microseconds, 2000);
  plat::SetFakeCounter(2500);
  // The previous tick was at 2000, so this one measures 2500 - 2000 = 500. Without a tick the
  // timer would still hold 2000.
  d->SetBool(vq::DB_PAUSED, false);  // already clear: ticks all the same
  EXPECT_EQ(d->timer.microseconds, 500);
}

TEST_F(DeviceTest, StartNeedsAWindowAndAListener) {
  ASSERT_TRUE(vq::LogOpen("start.txt"));
  vq::cDevice* d = MakeDevice();
  RecordingListener l;
  d->SetListener(&l);
  // Here the listener is set but the window is missing; the second Start has the window but no
  // listener. Each refusal writes its own log line, in that order.
  EXPECT_FALSE(d->Start());
  d->SetListener(nullptr);
  ASSERT_TRUE(d->CreateMainWindow());
  EXPECT_FALSE(d->Start());
  vq::LogClose();
  EXPECT_EQ(ReadFile(work / "start.txt"),
            "iDevice::Start(). You must call iDevice::Init() before.\n"
            "iDevice::Start(). You must set Listener object.\n");
  EXPECT_TRUE(l.calls.empty());
  EXPECT_FALSE(d->active);
}

TEST_F(DeviceTest, FirstUpdateEndingTheLoopGetsNoRender) {
  RecordingListener l;
  vq::cDevice* d = MakeWindowedDevice(&l);
  // With no onUpdate hook set, the listener ends the loop at its first Update.
  EXPECT_TRUE(d->Start());
  EXPECT_EQ(l.calls, std::vector<std::string>{"Update"});
  EXPECT_FALSE(d->active);
  // The loop can run again.
  l.onUpdate = [](int n) { return n == 3; };
  EXPECT_TRUE(d->Start());
  EXPECT_EQ(l.Count("Update"), 3);
  EXPECT_EQ(l.Count("Render"), 1);
}

TEST_F(DeviceTest, QuitMessageEndsTheLoopBeforeUpdate) {
  RecordingListener l;
  vq::cDevice* d = MakeWindowedDevice(&l);
  // The quit is already queued when Start begins, and messages are handled before Update, so the
  // listener is never called. Start still returns true.
  PostQuitMessage(0);
  EXPECT_TRUE(d->Start());
  EXPECT_TRUE(l.calls.empty());
  // A quit posted during a frame ends the loop before the next Update.
  l.onUpdate = [](int) {
    // Update returns false, so this frame still gets its Render; the quit is taken from the queue
    // at the start of the next pass.
    PostQuitMessage(0);
    return false;
  };
  EXPECT_TRUE(d->Start());
  EXPECT_EQ(l.calls, (std::vector<std::string>{"Update", "Render"}));
}

TEST_F(DeviceTest, FrameTimeIsTheTimerTick) {
  plat::SetCounterFrequency(1000000);
  plat::SetFakeCounter(0);
  RecordingListener l;
  vq::cDevice* d = MakeWindowedDevice(&l);
  LONGLONG now = 0;
  l.onUpdate = [&](int n) {
    // The clock moves inside Update, so each step shows in the following frame: now goes 1000,
    // 3000, 6000, and frames 2 to 4 measure 1, 2 and 3 ms. The first frame sees no time pass.
    now += 1000 * n;  // 1 ms, 2 ms, 3 ms
    plat::SetFakeCounter(now);
    return n == 4;
  };
  EXPECT_TRUE(d->Start());
  EXPECT_EQ(l.frameTimes, (std::vector<float>{0.0f, 0.001f, 0.002f, 0.003f}));
}

TEST_F(DeviceTest, KeyFlagsLastOneFrame) {
  RecordingListener l;
  vq::cDevice* d = MakeWindowedDevice(&l);
  std::vector<int> seen;
  l.onUpdate = [&](int n) {
    // Flags are sampled before this frame injects anything, so a key event sent in frame n is seen
    // in frame n + 1. Bit 1 records a press and bit 2 a release: frame 2 reads 3, and frame 4
    // reads 2 for the lone release.
    seen.push_back(d->GetInput()->keyFlags['A']);
    if (n == 1) {
      plat::InjectVirtualKey('A', true);
      plat::InjectVirtualKey('A', false);
      plat::InjectVirtualKey('A', true);
    }
    if (n == 3) plat::InjectVirtualKey('A', false);
    return n == 5;
  };
  EXPECT_TRUE(d->Start());
  // Down, up and down again in one frame leave both bits; the next frame starts clear.
  EXPECT_EQ(seen, (std::vector<int>{0, 3, 0, 2, 0}));
}

TEST_F(DeviceTest, InactiveWindowSleepsAndSkipsFrames) {
  // On the fake clock only Sleep moves time: the first frame after reactivation carries exactly the
  // milliseconds slept while inactive.
  plat::SetCounterFrequency(1000000);
  plat::SetFakeCounter(0);
  RecordingListener l;
  vq::cDevice* d = MakeWindowedDevice(&l);
  GiveDirect3D(d);
  Pump();  // the first paint, rendered outside the loop
  // Drop the calls recorded by that paint, or its Render would appear ahead of the loop's own
  // calls.
  l.calls.clear();
  const Uint32 windowId = SDL_GetWindowID(plat::SdlWindowOf(d->window));
  // Declared outside the hook so that it can be joined after Start; destroying a thread that is
  // still joinable terminates the program.
  std::thread refocus;
  l.onUpdate = [&](int n) {
    // Losing focus during frame 1 does not cut it short: its Render follows, and the deactivation
    // is handled on the next pass.
    if (n == 1) plat::InjectFocus(false);
    return n == 2;
  };
  l.onDeactivate = [&] {
    // The focus comes back from outside, through the window system's own queue.
    refocus = std::thread([windowId] {
      // This delay is real time, unlike the fake clock, and gives the loop time to sleep while it
      // is inactive.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      SDL_Event e = {};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
      e.window.windowID = windowId;
      SDL_PushEvent(&e);
    });
  };
  EXPECT_TRUE(d->Start());
  refocus.join();
  EXPECT_EQ(l.calls, (std::vector<std::string>{"Update", "Render", "OnDeactivate", "OnActivate", "Update"}));
  ASSERT_EQ(l.frameTimes.size(), 2u);
  EXPECT_GT(l.frameTimes[1], 0.0f);
  const double sleptMs = l.frameTimes[1] * 1000.0;
  // The number of sleeps depends on scheduling, so the test asks for a whole number of
  // milliseconds, not a fixed total. The tolerance only absorbs float rounding: 30 ms allows 0.03.
  EXPECT_NEAR(sleptMs, std::round(sleptMs), 1e-3 * sleptMs);
}

TEST_F(DeviceTest, MouseInWindowFollowsTheCursorAndTheCapture) {
  RecordingListener l;
  vq::cDevice* d = MakeWindowedDevice(&l);
  POINT origin = {0, 0};
  ClientToScreen(d->window, &origin);
  plat::SetCursorScreenPos(origin.x + 10, origin.y + 10);
  d->UpdateMouseInWindow();
  // Kept in a local because the updates below overwrite the flag before it is checked.
  const bool inside = d->GetInput()->mouseInWindow;
  plat::SetCursorScreenPos(origin.x - 50, origin.y - 50);
  d->UpdateMouseInWindow();
  EXPECT_FALSE(d->GetInput()->mouseInWindow);
  d->inputState.captured = true;  // a held button keeps the mouse in the window
  d->UpdateMouseInWindow();
  EXPECT_TRUE(d->GetInput()->mouseInWindow);
  d->inputState.captured = false;
  // Inside the client area it counts only when the window system puts our window under the cursor:
  // headless, the topmost window there; another window covering the point takes it away.
  if (plat::IsHeadless()) {
    EXPECT_TRUE(inside);
  }
  // On a real desktop a foreign window may cover this point, so the flag is compared with what the
  // window system reports there instead of being required true.
  EXPECT_EQ(inside, WindowFromPoint(POINT{origin.x + 10, origin.y + 10}) == d->window);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = TestInstance();
  wc.lpszClassName = "COVER";
  ASSERT_NE(RegisterClassA(&wc), 0);
  // The cover spans 100 by 100 pixels from the client origin, so it hides the point at +10, +10
  // where the cursor goes next.
  const HWND cover = CreateWindowExA(0, "COVER", "", WS_POPUP | WS_VISIBLE, origin.x, origin.y, 100, 100, nullptr,
                                     nullptr, TestInstance(), nullptr);
  ASSERT_NE(cover, nullptr);
  plat::SetCursorScreenPos(origin.x + 10, origin.y + 10);
  d->UpdateMouseInWindow();
  EXPECT_FALSE(d->GetInput()->mouseInWindow);
  ::DestroyWindow(cover);
  // A window class can be unregistered only once its windows are gone, hence after the destroy.
  UnregisterClassA("COVER", TestInstance());
}

TEST_F(DeviceTest, InitInputAndWarpCursor) {
  vq::cDevice* d = MakeDevice();
  ASSERT_TRUE(d->CreateMainWindow());
  POINT origin = {0, 0};
  ClientToScreen(d->window, &origin);
  plat::SetCursorScreenPos(origin.x + 700, origin.y - 3);  // outside: not clamped here
  // A stale flag, planted to show that InitInput clears the key state as well as reading the
  // cursor.
  d->inputState.keyFlags[7] = 3;
  d->InitInput();
  // The position is relative to the client area, so 700 lies past the 640-pixel width and -3 above
  // the top edge.
  EXPECT_EQ(d->GetInput()->cursorX, 700.0f);
  EXPECT_EQ(d->GetInput()->cursorY, -3.0f);
  EXPECT_EQ(d->GetInput()->keyFlags[7], 0);
  // Fractions are cut off, not rounded: 12.9 warps to 12 and 7.2 to 7.
  d->inputState.cursorX = 12.9f;
  d->inputState.cursorY = 7.2f;
  const vq::vec2 ignored(500, 500);
  // The target comes from inputState and not from the argument; using the argument would warp to
  // 500, 500. The recorded position is in screen coordinates, so the client origin is added.
  d->WarpCursor(&ignored);
  ASSERT_FALSE(plat::CursorWarps().empty());
  EXPECT_EQ(plat::CursorWarps().back().x, origin.x + 12);
  EXPECT_EQ(plat::CursorWarps().back().y, origin.y + 7);
}
