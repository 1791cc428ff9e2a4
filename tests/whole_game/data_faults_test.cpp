// The whole game with one of its 30 data files missing, cut to half its length, or replaced by random
// bytes: it starts, logs the file's failure where the engine writes one (images and fonts; sounds and
// music fail silently), and plays through the logo, the title and a minute of play under the random
// player without a crash. And with a per-user folder that takes no new files: the game runs, the save
// of a confirmed name fails quietly, and the old hs.dat stays as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ostream>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game_run.h"
#include "player.h"
#include "support/files.h"
#include "support/fixture.h"
#include "win32/testing.h"

namespace {

namespace fs = std::filesystem;

// A minute of play; the sanitizer build, several times slower a frame, plays a quarter of it so that
// the 90 cases stay within minutes there too.
#ifdef VQ_SANITIZED_BUILD
constexpr double kPlaySeconds = 15;
#else
constexpr double kPlaySeconds = 60;
#endif

enum class Fault { kMissing, kTruncated, kRandom };

struct Case {
  const char* path;  // as registered, relative to the data folder
  bool logsFailure;  // an image or a font: the engine writes a line when it cannot make it
  Fault fault;
};

const char* const kImages[] = {"gfx/logokmw.png", "gfx/gubb.png",  "gfx/clouds.png", "gfx/line.png",
                               "gfx/line2.png",   "gfx/fx.png",    "gfx/grass.png",  "gfx/stone.png",
                               "gfx/logogame_bg.png", "gfx/logogame_name.png"};
const char* const kFonts[] = {"gfx/font.ttf", "gfx/mini.ttf"};
const char* const kAudio[] = {"sfx/step1.ogg", "sfx/step2.ogg", "sfx/wing1.ogg",   "sfx/wing2.ogg", "sfx/jump.ogg",
                              "sfx/land.ogg",  "sfx/sleep.ogg", "sfx/awake.ogg",   "sfx/p1.ogg",    "sfx/p2.ogg",
                              "sfx/p3.ogg",    "sfx/toxic.ogg", "sfx/warning.ogg", "sfx/born.ogg",  "sfx/attack.ogg",
                              "sfx/tex1.ogg",  "sfx/tex2.ogg",  "sfx/tex3.ogg"};

const char* const kFaultNames[] = {"Missing", "Truncated", "Random"};

void PrintTo(const Case& c, std::ostream* os) { *os << c.path << " " << kFaultNames[(int)c.fault]; }

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (Fault fault : {Fault::kMissing, Fault::kTruncated, Fault::kRandom}) {
    for (const char* p : kImages) cases.push_back({p, true, fault});
    for (const char* p : kFonts) cases.push_back({p, true, fault});
    for (const char* p : kAudio) cases.push_back({p, false, fault});
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = fs::path(info.param.path).stem().string();
  name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum((unsigned char)c); }),
             name.end());
  return name + "_" + kFaultNames[(int)info.param.fault];
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

int CountLines(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = Lines(text);
  return (int)std::count(lines.begin(), lines.end(), line);
}

// The lines after the header: the errors the run logged, without blank lines and the closing line.
std::vector<std::string> ErrorLines(const std::string& text) {
  std::vector<std::string> lines = Lines(text), errors;
  size_t i = 0;
  while (i < lines.size() && lines[i].rfind("\tMode: ", 0) != 0) ++i;
  for (++i; i < lines.size(); ++i)
    if (!lines[i].empty() && lines[i] != "The End...") errors.push_back(lines[i]);
  return errors;
}

// A data folder of links to the generated files, with `fault` done to the one file `broken`.
fs::path FaultyDataFolder(const fs::path& folder, const Case& c) {
  const fs::path source = VQ_GAME_DATA_DIR;
  const fs::path data = folder / "data";
  for (const char* sub : {"gfx", "sfx"}) {
    fs::create_directories(data / sub);
    for (const fs::directory_entry& e : fs::directory_iterator(source / sub))
      if (fs::path(sub) / e.path().filename() != fs::path(c.path)) fs::create_symlink(e.path(), data / sub / e.path().filename());
  }
  const std::vector<unsigned char> original = vqtest::ReadBytes(source / c.path);
  switch (c.fault) {
    case Fault::kMissing:
      break;
    case Fault::kTruncated:
      vqtest::WriteBytes(data / c.path, std::vector<unsigned char>(original.begin(), original.begin() + original.size() / 2));
      break;
    case Fault::kRandom: {
      std::mt19937 rng((uint32_t)std::hash<std::string>()(c.path));
      std::vector<unsigned char> bytes(original.size());
      for (unsigned char& b : bytes) b = (unsigned char)(rng() & 0xFF);
      vqtest::WriteBytes(data / c.path, bytes);
      break;
    }
  }
  return data;
}

struct DataFault : vqtest::StandInTest, ::testing::WithParamInterface<Case> {};

TEST_P(DataFault, GameStartsLogsTheFileAndPlaysAMinute) {
  const Case& c = GetParam();
  const fs::path data = FaultyDataFolder(folder, c);
  ASSERT_EQ(fs::exists(data / c.path), c.fault != Fault::kMissing);

  vqtest::GameRun run(data, folder / "docs");
  ASSERT_TRUE(run.Init());
  vq::SeedRandom(7);
  vqtest::RandomPlayer player(11);
  player.pausesPerMinute = 1;
  bool sawLogo = false, sawTitle = false;
  double playStart = -1;
  run.Run([&](vqtest::GameRun& r) {
    if (r.Playing()) {
      const eGameMode mode = r.Game().mode;
      sawLogo = sawLogo || mode == MODE_LOGO;
      sawTitle = sawTitle || (sawLogo && mode == MODE_TITLE);
      if (mode == MODE_PLAY && playStart < 0) playStart = r.gameSeconds;
    }
    if (playStart >= 0 && r.gameSeconds - playStart >= kPlaySeconds) return false;
    player.Act(r);
    return r.gameSeconds < 150;  // logo, title and the minute fit well inside
  });
  EXPECT_FALSE(run.quit);
  EXPECT_TRUE(sawLogo);
  EXPECT_TRUE(sawTitle);
  ASSERT_GE(playStart, 0) << "play never began";
  EXPECT_GE(run.gameSeconds - playStart, kPlaySeconds);
  EXPECT_EQ(run.Game().mode, MODE_PLAY);
  EXPECT_GT(player.keyPresses, 0);
  const fs::path log = run.LogPath();
  run.Stop();

  const std::string text = vqtest::ReadFile(log);
  const std::vector<std::string> errors = ErrorLines(text);
  // The silent audio device of the headless run says so once; apart from it only the file's own line.
  std::vector<std::string> expected = {"BASS init failed, silence mode."};
  const bool font = fs::path(c.path).extension() == ".ttf";
  if (c.logsFailure) expected.push_back(font ? "'CreateTTFFromFile' failed." : "'LoadImageFromFile' failed.");
  EXPECT_EQ(errors, expected) << text;
  EXPECT_EQ(CountLines(text, "The End..."), 1);
}

INSTANTIATE_TEST_SUITE_P(EachFile, DataFault, ::testing::ValuesIn(Cases()), CaseName);

struct UnwritableUserFolder : vqtest::StandInTest {
  void TearDown() override {
    std::error_code ec;
    fs::permissions(folder / "docs" / "Marrowkin", fs::perms::owner_all, fs::perm_options::add, ec);
    vqtest::StandInTest::TearDown();
  }
};

// A per-user folder that takes no new files: the game runs, a confirmed name's save cannot make its
// temporary file and fails quietly, and the old hs.dat keeps every byte. The folder's mode does not
// stop a run as root, so the stand-in refuses the writes as well.
TEST_F(UnwritableUserFolder, GameRunsTheSaveFailsAndTheOldFileStays) {
  const fs::path user = folder / "docs" / "Marrowkin";
  fs::create_directories(user);
  const std::vector<unsigned char> old = {'A', 'D', 'A', 0, 3, 0, 0, 0, 'B', 'O', 0, 2, 0, 0, 0, 'C', 0, 1, 0, 0, 0};
  ASSERT_TRUE(vqtest::WriteBytes(user / "hs.dat", old));
  ASSERT_TRUE(vqtest::WriteFile(user / "vq_log.txt", ""));  // the log itself is opened in place
  fs::permissions(user, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  plat::SetFileOpenFails("hs.dat.tmp", GENERIC_WRITE);
  plat::SetFileOpenFails("hs.dat", GENERIC_WRITE);

  vqtest::GameRun run(VQ_GAME_DATA_DIR, folder / "docs");
  ASSERT_TRUE(run.Init());
  vq::SeedRandom(3);
  vqtest::RandomPlayer player(5);
  player.towardGameOver = true;
  bool read = false;
  int saves = 0, lastPlace = 3;
  std::string shownName;
  run.Run([&](vqtest::GameRun& r) {
    if (r.Playing()) {
      cGame& game = r.Game();
      // The old table was read at start.
      read = read || (game.hud.bestScores[0] == 3 && std::string(game.hud.GetName(0)) == "ADA");
      if (game.bestPlace == 5 && lastPlace < 3) {
        ++saves;
        shownName = game.hud.GetName(lastPlace);
      }
      lastPlace = game.bestPlace;
      if (saves > 0 && game.mode == MODE_TITLE) return false;  // back at the title after the save
    }
    player.Act(r);
    return r.gameSeconds < 1200;
  });
  EXPECT_TRUE(read);
  ASSERT_GE(saves, 1) << "no name was confirmed in " << run.gameSeconds << " s";
  EXPECT_EQ(run.Game().mode, MODE_TITLE);
  run.Stop();

  EXPECT_EQ(vqtest::ReadBytes(user / "hs.dat"), old);
  EXPECT_FALSE(fs::exists(user / "hs.dat.tmp"));
  const std::string log = vqtest::ReadFile(user / "vq_log.txt");
  EXPECT_EQ(ErrorLines(log), std::vector<std::string>{"BASS init failed, silence mode."}) << log;
}

}  // namespace
