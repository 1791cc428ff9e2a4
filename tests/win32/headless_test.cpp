// Running without a display: the headless request and the driver policy shared with main, windows
// that SDL cannot make, the full-screen window's scaled pointer coordinates, and the message box that
// never blocks and always reaches standard error.
#include <SDL.h>
#include <cstdlib>
#include <string>

#include "win32/shared.h"
#include "window_fixture.h"

namespace {

using namespace w32test;

// Sets the environment for one case and puts it back afterwards.
struct Env {
  std::vector<std::pair<std::string, std::string>> saved;
  std::vector<std::string> absent;
  void Set(const char* name, const char* value) {
    const char* old = getenv(name);
    if (old) saved.push_back({name, old});
    else absent.push_back(name);
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~Env() {
    for (auto& s : saved) setenv(s.first.c_str(), s.second.c_str(), 1);
    for (auto& a : absent) unsetenv(a.c_str());
  }
};

std::string Get(const char* name) {
  const char* v = getenv(name);
  return v ? v : "(unset)";
}

// Only an explicit request picks the dummy drivers: a display is used even under CI, and no display
// without the request leaves SDL to find none.
TEST(HeadlessPolicy, DummyDriversOnlyWhenAskedFor) {
  struct Case {
    const char* headless;
    const char* display;
    const char* ci;
    const char* presetVideo;
    const char* video;  // expected afterwards
    const char* audio;
  } cases[] = {
      {"1", nullptr, nullptr, nullptr, "dummy", "dummy"},
      {"1", ":0", "true", nullptr, "dummy", "dummy"},
      {nullptr, nullptr, nullptr, nullptr, "(unset)", "(unset)"},
      {nullptr, ":0", "true", nullptr, "(unset)", "(unset)"},  // CI with a display uses the display
      {"0", nullptr, nullptr, nullptr, "(unset)", "(unset)"},
      {"", nullptr, "true", nullptr, "(unset)", "(unset)"},    // empty counts as unset
      {"1", nullptr, nullptr, "offscreen", "offscreen", "dummy"},  // an explicit driver stays
  };
  for (const Case& c : cases) {
    Env env;
    env.Set("VQ_HEADLESS", c.headless);
    env.Set("DISPLAY", c.display);
    env.Set("WAYLAND_DISPLAY", nullptr);
    env.Set("CI", c.ci);
    env.Set("SDL_VIDEODRIVER", c.presetVideo);
    env.Set("SDL_AUDIODRIVER", nullptr);
    plat::ApplyHeadlessPolicy();
    EXPECT_EQ(Get("SDL_VIDEODRIVER"), c.video) << Get("VQ_HEADLESS") << " " << Get("DISPLAY") << " " << Get("CI");
    EXPECT_EQ(Get("SDL_AUDIODRIVER"), c.audio) << Get("VQ_HEADLESS");
    if (c.headless && std::string(c.headless) == "1") {
      EXPECT_TRUE(plat::IsHeadless());
    }
  }
  EXPECT_TRUE(plat::IsHeadless());  // the tests ask for a headless run
}

// Without a display and without the request the window cannot be made, so the program cannot run
// unseen; the message box's text reaches standard error.
TEST_F(WindowTest, WithoutADisplayAndWithoutTheRequestNoWindowIsMade) {
  {
    Env env;
    env.Set("VQ_HEADLESS", nullptr);
    env.Set("SDL_VIDEODRIVER", "no-such-driver");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    plat::ResetAll();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "VQ_WINDOW_CLASS";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_FALSE(plat::IsHeadless());
    EXPECT_EQ(CreateWindowExA(0, "VQ_WINDOW_CLASS", "Marrowkin", kWindowed, 0, 0, 646, 505, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_TRUE(Trace().empty());  // not even WM_CREATE
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "vqDevice initialization error.", "Error", MB_ICONERROR), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: vqDevice initialization error.\n");
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SetUp();  // video starts again with the next window, headless as the tests ask
  MakeWindow();
  EXPECT_TRUE(plat::HasSdlWindow(hwnd));
}

TEST_F(WindowTest, WithoutAnySdlVideoWindowsStillWork) {
  {
    Env env;
    env.Set("SDL_VIDEODRIVER", "no-such-driver");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    plat::ResetAll();
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "VQ_WINDOW_CLASS";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    MakeWindow();
    EXPECT_FALSE(plat::HasSdlWindow(hwnd));
    EXPECT_EQ(plat::SdlWindowOf(hwnd), nullptr);
    plat::InjectVirtualKey('A', true);
    plat::InjectMouseButton(1, true, 2, 3, 4);
    plat::InjectExposure();
    Drain();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_LBUTTONDBLCLK, WM_PAINT}));
    SetWindowLongA(hwnd, GWL_STYLE, (LONG)kFullscreen);
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 640, 480, SWP_FRAMECHANGED));
    EXPECT_FALSE(plat::WindowFullscreen(hwnd));  // nothing to switch
    EXPECT_EQ(MessageBoxA(nullptr, "no display", "Error", MB_ICONERROR), IDOK);
    EXPECT_TRUE(DestroyWindow(hwnd));
  }
  SetUp();  // video starts again with the next window
  MakeWindow();
  EXPECT_TRUE(plat::HasSdlWindow(hwnd));
}

TEST_F(WindowTest, FullScreenPointerPositionsAreInThePicturesPixels) {
  MakeWindow();
  SetWindowLongA(hwnd, GWL_STYLE, (LONG)kFullscreen);
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 640, 480, SWP_FRAMECHANGED);
  ASSERT_TRUE(plat::WindowFullscreen(hwnd));
  int sw = 0, sh = 0;
  SDL_GetWindowSize(plat::SdlWindowOf(hwnd), &sw, &sh);
  ASSERT_GT(sw, 0);
  SetCapture(hwnd);
  struct Case {
    int x, y;
  } cases[] = {{0, 0}, {5, 7}, {639, 479}, {320, 240}, {-1, 3}, {-5, -9}, {650, 490}};
  for (const Case& c : cases) plat::InjectMouseMove(c.x, c.y);
  Drain();
  ASSERT_EQ(Trace().size(), sizeof cases / sizeof cases[0]);
  for (size_t i = 0; i < Trace().size(); ++i) {
    EXPECT_EQ(GET_X_LPARAM(Trace()[i].lParam), cases[i].x) << "desktop " << sw << "x" << sh;
    EXPECT_EQ(GET_Y_LPARAM(Trace()[i].lParam), cases[i].y);
  }
  // Client and screen agree with the scaled picture, and convert back.
  POINT corner = {640, 480};
  ClientToScreen(hwnd, &corner);
  EXPECT_LE(corner.x, sw);
  EXPECT_LE(corner.y, sh);
  EXPECT_TRUE(corner.x == sw || corner.y == sh);  // the picture fills one direction of the desktop
  for (const Case& c : cases) {
    POINT p = {c.x, c.y};
    ClientToScreen(hwnd, &p);
    ScreenToClient(hwnd, &p);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST_F(WindowTest, MessageBoxIsRecordedAndNeverBlocks) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "vqDevice initialization error.", "Error", MB_ICONERROR), IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: vqDevice initialization error.\n");
  ASSERT_EQ(plat::MessageBoxCalls().size(), 1u);
  EXPECT_EQ(plat::MessageBoxCalls()[0].text, "vqDevice initialization error.");
  EXPECT_EQ(plat::MessageBoxCalls()[0].caption, "Error");
  EXPECT_EQ(plat::MessageBoxCalls()[0].type, (UINT)MB_ICONERROR);
  plat::ResetAll();
  EXPECT_TRUE(plat::MessageBoxCalls().empty());
}

}  // namespace
