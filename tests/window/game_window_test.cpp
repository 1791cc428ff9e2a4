// The program as built, in a real X server, seen the way its player sees it: one run from the loading
// display through the logo, the title and play, a focus change and back, to Escape and the end. Every
// step is checked on the window's own pixels; the PNGs of the moments checked land in out/journey.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "support/files.h"
#include "vq/vq.h"
#include "x_session.h"

namespace fs = std::filesystem;
using wintest::Frame;
using wintest::Now;
using wintest::Pause;

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;

int R(uint32_t c) { return (c >> 16) & 0xFF; }
int G(uint32_t c) { return (c >> 8) & 0xFF; }
int B(uint32_t c) { return c & 0xFF; }

bool Near(uint32_t a, uint32_t b, int tolerance) {
  return std::abs(R(a) - R(b)) <= tolerance && std::abs(G(a) - G(b)) <= tolerance && std::abs(B(a) - B(b)) <= tolerance;
}

// Pixels of the rectangle [x0, x1) x [y0, y1) that satisfy `test`.
template <typename Test>
int Count(const Frame& f, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += test(f.At(x, y)) ? 1 : 0;
  return n;
}

int CountNear(const Frame& f, int x0, int y0, int x1, int y1, uint32_t colour, int tolerance) {
  return Count(f, x0, y0, x1, y1, [&](uint32_t c) { return Near(c, colour, tolerance); });
}

// The loading display: white, with its dark red progress squares on the line y 240.
constexpr uint32_t kLoadingRed = 0x990000;
int LoadingRedOnLine(const Frame& f) {
  return Count(f, 200, 240, 440, 241, [](uint32_t c) { return R(c) - G(c) > 60 && G(c) == B(c); });
}
bool IsLoading(const Frame& f) {
  return f.At(5, 5) == 0xFFFFFFFFu && f.At(634, 474) == 0xFFFFFFFFu && LoadingRedOnLine(f) > 0;
}

// The sky's top row at power 0, from the daylight colour the scenery starts with.
uint32_t SkyTopAtPowerZero() { return vq::sColorF(1.0f, 0.25f, 0.71f, 0.95f).ToColor().argb; }
bool TopRowIsSky(const Frame& f, uint32_t sky) {
  for (int x = 0; x < f.width; x += 7)
    if (!Near(f.At(x, 0), sky, 1)) return false;
  return true;
}

// The captions, counted where they stand, in their colours at full opacity.
constexpr uint32_t kLogoYellow = 0xFCE702, kLogoBlue = 0x021329, kTitleRed = 0xE7052B;
int LogoYellow(const Frame& f) { return CountNear(f, 160, 95, 480, 140, kLogoYellow, 6); }
int LogoBlue(const Frame& f) { return CountNear(f, 160, 325, 480, 365, kLogoBlue, 6); }
int TitleRed(const Frame& f) { return CountNear(f, 40, 330, 600, 395, kTitleRed, 6); }
int TitleShadowWhite(const Frame& f) { return CountNear(f, 40, 330, 600, 398, 0xFFFFFF, 4); }
// The game's name and the turning background are warm colours where play shows only the blue sky,
// white clouds and the blue-green pills.
int TitleWarm(const Frame& f) {
  return Count(f, 60, 130, 580, 300, [](uint32_t c) { return R(c) > B(c) + 8; });
}

// The hero's red body between the highest item line and the grass: its columns give its place.
bool HeroRed(uint32_t c) { return R(c) > 200 && G(c) > 60 && G(c) < 135 && B(c) < 100; }
struct HeroSeen {
  int pixels = 0, left = 0, right = 0, top = 0, bottom = 0;
  double Centre() const { return (left + right) / 2.0; }
};
HeroSeen FindHero(const Frame& f) {
  HeroSeen h;
  h.left = f.width;
  h.top = f.height;
  for (int y = 300; y < 400; ++y)
    for (int x = 0; x < f.width; ++x)
      if (HeroRed(f.At(x, y))) {
        ++h.pixels;
        h.left = std::min(h.left, x);
        h.right = std::max(h.right, x);
        h.top = std::min(h.top, y);
        h.bottom = std::max(h.bottom, y);
      }
  return h;
}
bool HeroShown(const Frame& f) { return FindHero(f).pixels >= 150; }

double Brightness(uint32_t c) { return R(c) + G(c) + B(c); }

// The pause band darkens the picture under it to 30 % (black at alpha 178). The sky brightens
// downwards, so rows inside the band are held against the row just above it, in which they differ
// only by the band's shade and a few steps of the sky's gradient. Checked at both edges, away from
// the text.
bool PauseBand(const Frame& f) {
  const double keep = 1.0 - 178.0 / 255.0;
  for (int x : {3, 636}) {
    const uint32_t above = f.At(x, 198);
    if (!Near(f.At(x, 201),
              (static_cast<uint32_t>(R(above) * keep) << 16) | (static_cast<uint32_t>(G(above) * keep) << 8) |
                  static_cast<uint32_t>(B(above) * keep),
              4))
      return false;
    for (int y : {240, 278}) {
      const double share = Brightness(f.At(x, y)) / Brightness(above);
      if (share < keep - 0.03 || share > keep + 0.06) return false;
    }
    if (Brightness(f.At(x, 282)) < 0.9 * Brightness(above)) return false;
  }
  return true;
}
int PauseWhite(const Frame& f) { return CountNear(f, 260, 228, 380, 266, 0xFFFFFF, 3); }

// The program's cost over a stretch of `seconds`: CPU time of all its threads and of its main thread
// as a share of one core, and the frames it showed, counted as changes of the window's picture.
struct Cost {
  double cpu = 0, mainCpu = 0, wall = 0;
  int frames = 0;
  std::string Describe() const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "%.1f%% of one core, main thread %.1f%% (%.2f s CPU in %.2f s); %.0f frames a second in the window",
                  100.0 * cpu / wall, 100.0 * mainCpu / wall, cpu, wall, frames / wall);
    return text;
  }
};
Cost Measure(wintest::Process& p, const std::function<bool(Frame*)>& read, double seconds) {
  Cost c;
  Frame last, f;
  read(&last);
  const double cpu0 = p.CpuSeconds(), main0 = p.MainThreadCpuSeconds(), wall0 = Now();
  while (Now() - wall0 < seconds) {
    if (read(&f) && f.pixels != last.pixels) {
      ++c.frames;
      std::swap(last, f);
    }
    Pause(0.002);
  }
  c.cpu = p.CpuSeconds() - cpu0;
  c.mainCpu = p.MainThreadCpuSeconds() - main0;
  c.wall = Now() - wall0;
  return c;
}

// For a failure message: whether the program still runs.
std::string Alive(wintest::Process& p) {
  int status = 0;
  if (p.Running()) return "the program runs";
  return p.WaitExit(0, &status) ? "the program ended with status " + std::to_string(status) : "the program is gone";
}

// The program's window, found again when the program replaces it (the renderer may make it anew).
struct GameWindow {
  wintest::XClient* x;
  pid_t pid;
  XID window = 0;
  bool Read(Frame* f) {
    if (window && x->Capture(window, f)) return true;
    XID w = x->WindowOf(pid);
    if (!w) return false;
    if (w != window) {
      window = w;
      x->Focus(window);  // no window manager: the test hands the new window the keyboard
    }
    return x->Capture(window, f);
  }
};

}  // namespace

TEST(GameWindow, ThePlayersJourneyFromLoadingToQuit) {
  const fs::path out = fs::path(VQ_TEST_OUT_DIR) / "journey";
  const fs::path home = out / "home";
  fs::remove_all(out);
  fs::create_directories(home / "Marrowkin");
  auto shot = [&](const Frame& f, const char* name) { plat::d3d8test::WritePng(f, (out / name).string()); };

  // A best-score table the run must leave exactly as it found it.
  const std::string scores("ZED\0\xDC\x05\0\0AMY\0\x20\x03\0\0BO\0\x64\0\0\0", 23);
  const fs::path scoresFile = home / "Marrowkin" / "hs.dat";
  ASSERT_TRUE(vqtest::WriteFile(scoresFile, scores));

  wintest::XServer server;
  std::string error;
  ASSERT_TRUE(server.Start(kScreenW, kScreenH, &error)) << "the X server did not start: " << error;
  wintest::XClient x;
  ASSERT_TRUE(x.Open(server.Name(), &error)) << error;

  // The program's whole environment: the test's display, a per-user folder of its own, and SDL's
  // silent audio output (CI machines have no sound card). Nothing asks for the headless mode.
  const fs::path exe(VQ_GAME_EXE);
  wintest::Process game;
  ASSERT_TRUE(game.Start(exe.string(), {},
                         {"DISPLAY=" + server.Name(), "HOME=" + home.string(), "XDG_DATA_HOME=" + home.string(),
                          "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"},
                         "/", &error))
      << error;
  const double start = Now();
  GameWindow window{&x, game.Pid()};
  auto read = [&](Frame* f) { return window.Read(f); };
  Frame f;

  // 1. The loading display, its progress growing, then the publisher logo over the daylight sky.
  {
    SCOPED_TRACE("loading and logo");
    ASSERT_TRUE(wintest::WaitForFrame(10.0, read, IsLoading, &f)) << "no loading display; " << Alive(game);
    shot(f, "1_loading.png");
    int firstProgress = LoadingRedOnLine(f), lastProgress = firstProgress;
    bool fullSquare = f.At(260, 240) == (0xFF000000u | kLoadingRed);
    Frame last = f;
    while (read(&f) && IsLoading(f)) {
      lastProgress = LoadingRedOnLine(f);
      fullSquare = fullSquare || f.At(260, 240) == (0xFF000000u | kLoadingRed);
      last = f;
    }
    shot(last, "1_loading_last.png");
    EXPECT_GT(lastProgress, firstProgress) << "the progress squares did not grow";
    EXPECT_TRUE(fullSquare) << "no loading square was ever full and opaque";

    const uint32_t sky = SkyTopAtPowerZero();
    bool logo = wintest::WaitForFrame(
        8.0, read, [&](const Frame& g) { return TopRowIsSky(g, sky) && LogoYellow(g) >= 150; }, &f);
    shot(f, "1_logo.png");
    ASSERT_TRUE(logo) << Alive(game) << "; no logo over the sky: top-left pixel " << std::hex << f.At(0, 0) << ", sky "
                      << sky << std::dec << ", yellow caption pixels " << LogoYellow(f);
    EXPECT_GE(LogoBlue(f), 100) << "the dark blue caption under the logo is missing";
    EXPECT_EQ(TitleRed(f), 0);
    std::printf("loading and logo: the logo in full %.2f s after the start\n", Now() - start);
  }

  // 2. A key skips the logo: it fades at once, and the title's red captions follow.
  {
    SCOPED_TRACE("logo skipped, title");
    x.Tap(XK_space);
    const double key = Now();
    ASSERT_TRUE(wintest::WaitForFrame(
        0.9, read, [](const Frame& g) { return LogoYellow(g) < 20; }, &f))
        << "the logo did not start to fade after the key";
    ASSERT_TRUE(wintest::WaitForFrame(
        3.0, read, [](const Frame& g) { return TitleRed(g) >= 1500 && TitleShadowWhite(g) >= 300; }, &f))
        << "no title with its red captions; red pixels " << TitleRed(f) << "; " << Alive(game);
    const double titleAfter = Now() - key;
    shot(f, "2_title.png");
    EXPECT_LT(titleAfter, 2.6) << "the logo was not cut short";
    EXPECT_LT(LogoYellow(f), 20);
    EXPECT_GE(TitleWarm(f), 20000) << "no game's name over the turning background";
    std::printf("title: shown in full %.2f s after the key\n", titleAfter);

    // The title waits for a key: a few seconds of it cost what the program costs at rest.
    const Cost cost = Measure(game, read, 3.0);
    ASSERT_TRUE(read(&f));
    EXPECT_GE(TitleRed(f), 1500) << "the title did not wait for a key";
    EXPECT_GT(cost.frames, 0) << "the turning title background stood still";
    std::printf("CPU over the title: %s\n", cost.Describe().c_str());
    std::ofstream(out / "cpu.txt") << "title: " << cost.Describe() << "\n";
  }

  // 3. A key starts play; the hero shows only when an arrow key is pressed, on the ground, and walks.
  HeroSeen walked;
  {
    SCOPED_TRACE("play");
    x.Tap(XK_Return);
    const double key = Now();
    ASSERT_TRUE(wintest::WaitForFrame(
        1.0, read, [](const Frame& g) { return TitleRed(g) == 0; }, &f))
        << "the title did not start to fade after the key";
    // A key during the fade-out would cut it short: the arrow waits until the fade has run its second.
    Pause(1.3 - (Now() - key));
    ASSERT_TRUE(read(&f));
    shot(f, "3_play.png");
    EXPECT_EQ(TitleWarm(f), 0) << "the title is still there 1.3 s after the key";
    EXPECT_FALSE(HeroShown(f)) << "the hero is there before any arrow key";

    x.Key(XK_Right, true);
    bool appeared = wintest::WaitForFrame(1.0, read, HeroShown, &f);
    const HeroSeen first = FindHero(f);
    shot(f, "3_hero.png");
    Pause(1.2);
    ASSERT_TRUE(read(&f));
    x.Key(XK_Right, false);
    walked = FindHero(f);
    shot(f, "3_walked.png");
    ASSERT_TRUE(appeared) << "no hero after the arrow key";
    EXPECT_GE(first.top, 350) << "the hero is not on the ground";
    EXPECT_LE(first.bottom, 400) << "the hero is below the ground line";
    EXPECT_GE(walked.Centre() - first.Centre(), 15)
        << "the hero did not walk right: from " << first.Centre() << " to " << walked.Centre();
    std::printf("play: hero from x %.1f to %.1f in 1.2 s\n", first.Centre(), walked.Centre());

    const Cost cost = Measure(game, read, 3.0);
    std::printf("CPU over play: %s\n", cost.Describe().c_str());
    std::ofstream(out / "cpu.txt", std::ios::app) << "play: " << cost.Describe() << "\n";
  }

  // 4. Another window takes the focus: the PAUSE band, and the picture stands still. Focus back:
  //    the band goes, the picture moves again and the hero answers the keys.
  {
    SCOPED_TRACE("pause");
    int gx = 0, gy = 0, gw = 0, gh = 0;
    ASSERT_TRUE(x.Geometry(window.window, &gx, &gy, &gw, &gh));
    ASSERT_TRUE(gx + gw < kScreenW - 60 && gy + gh < kScreenH - 60) << "no room beside the game's window";
    XID other = x.MakeWindow(kScreenW - 50, kScreenH - 50, 40, 40);
    x.Focus(other);
    ASSERT_TRUE(wintest::WaitForFrame(1.5, read, PauseBand, &f)) << "no pause band after the focus went away";
    Pause(0.2);
    ASSERT_TRUE(read(&f));
    shot(f, "4_pause.png");
    EXPECT_TRUE(PauseBand(f));
    EXPECT_GE(PauseWhite(f), 200) << "no PAUSE text on the band";
    Frame later;
    Pause(0.5);
    ASSERT_TRUE(read(&later));
    EXPECT_TRUE(later.pixels == f.pixels) << "the game went on while it had no focus";

    x.Focus(window.window);
    ASSERT_TRUE(wintest::WaitForFrame(
        1.5, read, [](const Frame& g) { return !PauseBand(g) && PauseWhite(g) < 10; }, &f))
        << "the pause band stayed after the focus came back";
    shot(f, "4_resumed.png");
    Pause(0.3);
    ASSERT_TRUE(read(&later));
    EXPECT_FALSE(later.pixels == f.pixels) << "the picture stands still after the focus came back";
    const HeroSeen before = FindHero(later);
    EXPECT_GE(before.pixels, 150) << "the hero is gone after the pause";
    x.Key(XK_Left, true);
    Pause(1.2);
    ASSERT_TRUE(read(&f));
    x.Key(XK_Left, false);
    const HeroSeen after = FindHero(f);
    shot(f, "4_walked_back.png");
    EXPECT_GE(before.Centre() - after.Centre(), 15)
        << "the hero did not walk left after the pause: from " << before.Centre() << " to " << after.Centre();
  }

  // 5. Escape: the picture fades to black, the program ends by itself with status 0, its log is
  //    closed with its last line and the best scores are untouched.
  {
    SCOPED_TRACE("quit");
    ASSERT_TRUE(read(&f));
    const double lit = Brightness(f.At(4, 4));
    ASSERT_GT(lit, 100);
    x.Tap(XK_Escape);
    const double key = Now();
    double darkest = 1.0;
    bool halfway = false;
    Frame mid, dark;
    int status = -1;
    bool ended = false;
    while (Now() - key < 2.5) {
      if (read(&f)) {
        const double share = Brightness(f.At(4, 4)) / lit;
        if (share > 0.25 && share < 0.75 && !halfway) {
          halfway = true;
          mid = f;
        }
        if (share < darkest) {
          darkest = share;
          dark = f;
        }
      }
      if (game.WaitExit(0.0, &status)) {
        ended = true;
        break;
      }
      Pause(0.002);
    }
    const double quitAfter = Now() - key;
    if (halfway) shot(mid, "5_fading.png");
    if (!dark.pixels.empty()) shot(dark, "5_dark.png");
    ASSERT_TRUE(ended) << "the program still runs 2.5 s after Escape";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(halfway) << "no frame half way to black";
    EXPECT_LT(darkest, 0.12) << "the picture did not reach black before the end";
    std::printf("quit: the program ended %.2f s after Escape\n", quitAfter);

    const std::string log = vqtest::ReadFile(home / "Marrowkin" / "vq_log.txt");
    EXPECT_EQ(log.rfind("vqDevice started..\n", 0), 0u) << log;
    const std::string closing = "\nThe End...";
    EXPECT_TRUE(log.size() >= closing.size() && log.compare(log.size() - closing.size(), closing.size(), closing) == 0)
        << "the log has no closing line:\n"
        << log;
    EXPECT_EQ(vqtest::ReadFile(scoresFile), scores) << "hs.dat changed";
  }
  std::printf("the whole run took %.1f s\n", Now() - start);
}
