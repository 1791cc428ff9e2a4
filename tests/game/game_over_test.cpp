// The game-over screen: the music falling back, the fades and their keys, the falling skulls in the wind,
// name entry into the best scores, and the best-score file read at start and saved at each name.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "best_scores.h"
#include "game_fixture.h"
#include "win32/testing.h"

namespace {

namespace fs = std::filesystem;
using gametest::GameTest;
using Bytes = std::vector<vq::u8>;

constexpr int kEnter = 13;
constexpr int kBackspace = 8;

// "ZED" with 1500 (DC 05 00 00, low byte first), then two "UNKNOWN" rows with 0.
const Bytes kExample = {0x5A, 0x45, 0x44, 0x00, 0xDC, 0x05, 0x00, 0x00, 0x55, 0x4E, 0x4B, 0x4E, 0x4F, 0x57, 0x4E, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x55, 0x4E, 0x4B, 0x4E, 0x4F, 0x57, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00};

struct GameOver : GameTest {
  fs::path HsDat() const { return userFolder / "hs.dat"; }
  // Call it before StartGame, since the game reads the file during Init; the folder may not exist
  // yet at that point.
  void PutHsDat(const Bytes& bytes) {
    fs::create_directories(userFolder);
    std::ofstream out(HsDat(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
  }
  // A missing file gives an empty result, the same as an empty one.
  Bytes GetHsDat() const {
    std::ifstream in(HsDat(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Play ends with `score`: the screen starts as the contact walk starts it.
  void EndWith(int score) {
    game->mode = MODE_PLAY;
    // The score has to be in place before SetMode, because the row it earns is decided on entering
    // the screen.
    game->hud.score = score;
    game->SetMode(MODE_GAME_OVER);
  }
  void Type(std::initializer_list<vq::sInputEvent> events) {
    for (const vq::sInputEvent& e : events) Input(e);
  }
};

TEST_F(GameOver, AFreshRunWithoutAFileShowsUnknownRowsAndAnyScoreTakesTheFirst) {
  StartGame();
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(game->hud.GetName(i), "UNKNOWN");
    EXPECT_EQ(game->hud.bestScores[i], 0);
  }
  EndWith(1);
  // The empty table holds zeros, so even 1 beats the first row.
  EXPECT_EQ(game->bestPlace, 0);
}

TEST_F(GameOver, TheFileIsReadOnceAtInitFromThePerUserFolderAndTheDirectoryIsRestored) {
  PutHsDat(kExample);
  const fs::path before = fs::current_path();
  StartGame();
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_STREQ(game->hud.GetName(0), "ZED");
  EXPECT_EQ(game->hud.bestScores[0], 1500);
  EXPECT_STREQ(game->hud.GetName(1), "UNKNOWN");
  // A score equal to the third row's ranks below it: no row, no name entry.
  EndWith(0);
  // Places 0 to 2 are rows of the table; 3 means the score earned none.
  EXPECT_EQ(game->bestPlace, 3);
}

TEST_F(GameOver, ACorruptFileKeepsTheRowsItCouldReadAndTheNextSaveWritesAValidFile) {
  // One whole record of 8 bytes, then a name that never ends, so only the first row can be read.
  Bytes corrupt = {'K', 'I', 'M', 0, 100, 0, 0, 0};
  corrupt.insert(corrupt.end(), 42, 'X');  // 50 bytes, no further 0
  PutHsDat(corrupt);
  StartGame();
  EXPECT_STREQ(game->hud.GetName(0), "KIM");
  EXPECT_EQ(game->hud.bestScores[0], 100);
  EXPECT_STREQ(game->hud.GetName(1), "UNKNOWN");
  EXPECT_STREQ(game->hud.GetName(2), "UNKNOWN");
  EndWith(60);
  // 60 is below KIM's 100 and above the 0 of the next row, so it goes in at row 1.
  ASSERT_EQ(game->bestPlace, 1);
  Type({Key('B'), Key('O'), Key(kEnter)});
  vq::u8 image[kBestScoreFileMax];
  const int length = WriteBestScores(game->hud.bestNames, game->hud.bestScores, image);
  EXPECT_EQ(GetHsDat(), Bytes(image, image + length));
  // "KIM", "BO" and "UNKNOWN", each with its 0 and a four-byte score: 8 + 7 + 12 = 27 bytes,
  // shorter than the 50-byte file it replaces.
  EXPECT_EQ(length, 4 + 4 + 3 + 4 + 8 + 4);
}

TEST_F(GameOver, EnterSavesTheExampleTableAsItsThirtyTwoBytes) {
  StartGame();
  EndWith(1500);
  Type({Key('Z'), Key('E'), Key('D')});
  EXPECT_FALSE(fs::exists(HsDat()));  // the file changes only at Enter
  const fs::path before = fs::current_path();
  Input(Key(kEnter));
  // Enter moves bestPlace from the row being named to 5, which is neither a row nor the 3 of a
  // score without one.
  EXPECT_EQ(game->bestPlace, 5);
  EXPECT_STREQ(game->hud.GetName(0), "ZED");
  EXPECT_EQ(GetHsDat(), kExample);
  EXPECT_FALSE(fs::exists(userFolder / "hs.dat.tmp"));
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(GameOver, ASaveThatCannotWriteLeavesTheOldFileAndKeepsTheNameInMemory) {
  // Only 15 bytes: OLD with 90, an empty name with 0, and a third record cut short. A score of 50
  // therefore lands in row 1.
  const Bytes old = {'O', 'L', 'D', 0, 90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutHsDat(old);
  StartGame();
  EndWith(50);
  ASSERT_EQ(game->bestPlace, 1);
  plat::SetFileOpenFails("hs.dat.tmp", GENERIC_WRITE);
  Type({Key('N'), Key('U'), Key(kEnter)});
  EXPECT_EQ(GetHsDat(), old);
  EXPECT_STREQ(game->hud.GetName(1), "NU");
  EXPECT_EQ(game->bestPlace, 5);
}

// One typing sequence, fed to an empty name, and the name it must leave.
struct Entry {
  const char* what;
  std::vector<vq::sInputEvent> events;
  const char* name;
};

TEST_F(GameOver, NameEntryTakesLettersAndDigitsByTheirKeysUpToTen) {
  // Codes 0x60 to 0x69 are the numeric pad's digits, so 0x67, 0x60, 0x69 and the main '5' give
  // "7095". The auto-repeat case sends eleven W events and keeps ten. The last event of the Q case
  // is a key release, which must not add a second Q.
  const std::vector<Entry> cases = {
      {"eleven letters keep ten",
       {Key('A'), Key('B'), Key('C'), Key('D'), Key('E'), Key('F'), Key('G'), Key('H'), Key('I'), Key('J'), Key('K')},
       "ABCDEFGHIJ"},
      {"Backspace on an empty name does nothing", {Key(kBackspace), Key('A'), Key(kBackspace), Key(kBackspace), Key('B')},
       "B"},
      {"numeric pad digits", {Key(0x67), Key(0x60), Key(0x69), Key('5')}, "7095"},
      {"Shift and Caps Lock do not change the letter",
       {Key('A', true, false, vq::MOD_SHIFT), Key('B', true, false, vq::MOD_CAPS_LOCK)}, "AB"},
      {"Space, minus, arrows and buttons append nothing",
       {Key(' '), Key(0xBD), Key(0x25), Button(1), Key('Q'), Key('Q', false)}, "Q"},
      {"auto-repeat appends repeatedly up to the limit",
       {Key('W'), Key('W', true, true), Key('W', true, true), Key('W', true, true), Key('W', true, true),
        Key('W', true, true), Key('W', true, true), Key('W', true, true), Key('W', true, true), Key('W', true, true),
        Key('W', true, true)},
       "WWWWWWWWWW"},
  };
  StartGame();
  game->mode = MODE_GAME_OVER;
  for (const Entry& c : cases) {
    SCOPED_TRACE(c.what);
    // One game serves all the cases, so the name and the row are set back before each.
    game->playerName.clear();
    game->bestPlace = 0;
    for (const vq::sInputEvent& e : c.events) Input(e);
    EXPECT_EQ(game->playerName, c.name);
    EXPECT_EQ(game->bestPlace, 0);
  }
}

TEST_F(GameOver, EnterOnAnEmptyNameSavesALoneZeroByteForTheRow) {
  StartGame();
  EndWith(7);
  Input(Key(kEnter));
  EXPECT_STREQ(game->hud.GetName(0), "");
  // The 7 takes row 0 and pushes the unknown rows down: 5 + 12 + 12 = 29 bytes.
  const Bytes expected = {0, 7, 0, 0, 0, 'U', 'N', 'K', 'N', 'O', 'W', 'N', 0, 0, 0, 0, 0,
                          'U', 'N', 'K', 'N', 'O', 'W', 'N', 0, 0, 0, 0, 0};
  EXPECT_EQ(GetHsDat(), expected);
}

TEST_F(GameOver, KeysCannotLeaveBeforeEnterThenOneStartsTheFadeOutAndASecondFinishesIt) {
  StartGame();
  EndWith(40);
  // Longer than the one-second fade-in, so the screen is fully shown.
  game->Update(1.5f);
  ASSERT_EQ(game->gameOverPhase, FADE_SHOWN);
  Input(Button(1));
  Input(Key(0x20));
  EXPECT_EQ(game->gameOverPhase, FADE_SHOWN);
  // The first Enter only confirms the name and leaves the phase alone; leaving needs another key
  // event.
  Input(Key(kEnter));
  Input(Key(kEnter, true, true));  // a held Enter's repeat after confirming starts the fade-out
  EXPECT_EQ(game->gameOverPhase, FADE_OUT);
  game->Update(0.3f);
  EXPECT_FLOAT_EQ(game->gameOverFade, 0.7f);
  // A press during the fade-out drops the fade straight to 0, but the mode changes only in the
  // next Update.
  Input(Button(2));
  EXPECT_EQ(game->gameOverFade, 0.0f);
  // A non-zero score, so the 0 expected below proves that a new game was set up.
  game->hud.score = 99;
  game->Update(0.01f);
  EXPECT_EQ(game->mode, MODE_TITLE);
  EXPECT_EQ(game->hud.score, 0);  // a new game waits behind the title
  EXPECT_EQ(game->titlePhase, FADE_IN);
}

TEST_F(GameOver, WithoutARowAKeyLeavesOnlyAfterTheFadeIn) {
  StartGame();
  EndWith(0);
  ASSERT_EQ(game->bestPlace, 3);
  game->Update(0.5f);
  Press('A');
  EXPECT_EQ(game->gameOverPhase, FADE_IN);
  game->Update(0.6f);
  EXPECT_EQ(game->gameOverPhase, FADE_SHOWN);
  Press('A');
  EXPECT_EQ(game->gameOverPhase, FADE_OUT);
  // Four steps of 0.25 add up to exactly one second in floating point, so the fade-out ends
  // without a rounding remainder.
  for (int i = 0; i < 4; ++i) game->Update(0.25f);
  EXPECT_EQ(game->mode, MODE_TITLE);
}

TEST_F(GameOver, TheFrozenPowerFallsATenthPerSecondAndTheMusicFollows) {
  StartGame();
  // Set before EndWith, which freezes this value into gameOverPower.
  game->power = 0.8f;
  EndWith(0);
  EXPECT_EQ(game->gameOverPower, 0.8f);
  for (int i = 0; i < 3; ++i) game->Update(1.0f);
  EXPECT_NEAR(game->gameOverPower, 0.5f, 1e-6f);
  EXPECT_EQ(game->tracks[1].envelope, 1.0f);  // the middle layer alone at 0.5
  EXPECT_LT(game->tracks[0].envelope, 0.5f);
  for (int i = 0; i < 4; ++i) game->Update(1.0f);
  EXPECT_NEAR(game->gameOverPower, 0.1f, 1e-5f);
  game->Update(1.0f);
  EXPECT_NEAR(game->gameOverPower, 0.0f, 1e-5f);
  // Repeated subtraction of 0.1 may leave a tiny remainder after eight seconds. One more step must
  // stop at exactly 0 and not go negative.
  game->Update(1.0f);
  EXPECT_EQ(game->gameOverPower, 0.0f);
  EXPECT_EQ(game->tracks[0].envelope, 1.0f);
  EXPECT_EQ(game->tracks[1].envelope, 0.0f);
  EXPECT_EQ(game->tracks[2].envelope, 0.0f);
}

TEST_F(GameOver, SkullsDriftWithTheWindAndOneThatFallsOutStartsAgainAtTheTop) {
  StartGame();
  EndWith(0);
  // Every skull gets the same known state, so the expected motion can be worked out by hand.
  for (sFallingSprite& s : game->fallingSkulls) {
    s.x = 320;
    s.y = 100;
    s.vx = 0;
    s.vy = 50;
    s.mass = 2;
  }
  sFallingSprite& out = game->fallingSkulls[3];
  // At speed 60 it moves from 480 to 510 in half a second, past the bottom of the 480-pixel
  // screen.
  out.y = 480;
  out.vy = 60;
  game->windPhase = 0.0f;
  vq::SeedRandom(99);
  game->Update(0.5f);
  // The phase advances by the time step before the sine is taken: sin(0.5) * 20 is about 9.59.
  const float wind = std::sin(0.5f) * 20.0f;
  EXPECT_EQ(game->wind, wind);
  const sFallingSprite& first = game->fallingSkulls[0];
  // Wind is divided by mass, giving about 2.4. The position then uses the new speed, so x moves by
  // about 1.2 in this step. The exact comparison relies on the same order of operations as the
  // game.
  EXPECT_EQ(first.vx, wind * 0.5f * (1.0f / 2.0f));
  EXPECT_EQ(first.x, 320.0f + first.vx * 0.5f);
  EXPECT_EQ(first.y, 125.0f);
  // Seeding again replays the sequence, so the new x must come from the first random number drawn
  // in that Update.
  vq::SeedRandom(99);
  EXPECT_EQ(out.x, vq::RandomRange(5, 635));
  EXPECT_EQ(out.y, -11.0f);
  EXPECT_EQ(out.vx, 0.0f);
  EXPECT_EQ(out.vy, 60.0f);
  EXPECT_EQ(out.mass, 2.0f);
}

TEST_F(GameOver, TheScreenIsWhiteAloneInItsFirstFrameThenShowsTheTextsAndRows) {
  StartGame();
  EndWith(1500);
  // Rendered before any Update, while the fade has not yet moved. The loop samples every seventh
  // pixel and ignores alpha.
  game->Render();
  plat::d3d8test::Frame first = plat::d3d8test::LastPresented();
  ASSERT_EQ(first.width, 640);
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(first.At(x, y) & 0xFFFFFFu, 0xFFFFFFu) << x << "," << y;

  game->Update(1.5f);
  Type({Key('Z'), Key('E'), Key('D')});
  game->Render();
  plat::d3d8test::Frame shown = plat::d3d8test::LastPresented();
  // Counts the pixels that are not white in a rectangle whose right and bottom edges are excluded.
  auto inked = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (shown.At(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
    return n;
  };
  EXPECT_GT(inked(200, 140, 440, 165), 100) << "THIS IS HOW IT HAPPENS...";
  EXPECT_GT(inked(200, 280, 440, 305), 50) << "BEST SCORES";
  EXPECT_GT(inked(100, 330, 200, 355), 30) << "the name being typed";
  EXPECT_GT(inked(470, 330, 541, 355), 30) << "its score, right-aligned at 540";
}

TEST_F(GameOver, ANameFromTheFileIsDrawnLiterallyNeverAsAFormat) {
  const Bytes hostile = {'%', 'n', '%', 's', '%', 'x', 0, 1, 0, 0, 0, '%', '%', 0, 1, 0, 0, 0, 'A', 0, 1, 0, 0, 0};
  PutHsDat(hostile);
  StartGame();
  EXPECT_STREQ(game->hud.GetName(0), "%n%s%x");
  // A score of 0 earns no row, so the names from the file stay in place.
  EndWith(0);
  game->Update(1.5f);
  game->Render();
  // The font has no lower-case glyphs: the first row shows three '%' signs, the second two, each with its
  // shadow. Compared with the same rows named by the literal texts that should come out.
  const int rowVertices = VertexCount(FrameOp(6));
  game->hud.bestNames[0] = "%%%";
  // Used as a format, "%%" would shrink to a single sign and the vertex count would drop.
  game->hud.bestNames[1] = "%%";
  game->Render();
  const int literalVertices = VertexCount(FrameOp(6));
  EXPECT_EQ(rowVertices, literalVertices);
  // VertexCount gives -1 when the op is missing, so two missing ops would pass the comparison
  // above; this rules that out.
  EXPECT_GT(rowVertices, 0);
}

TEST_F(GameOver, TheCursorBlinksOnTheRowBeingNamed) {
  StartGame();
  EndWith(10);
  game->Update(1.5f);
  Press('A');
  auto textVertices = [&] {
    game->Render();
    return VertexCount(FrameOp(6));
  };
  // The dash shows at 0.5 and is hidden at 1.5; nothing else changes between the two renders.
  game->cursorBlink = 0.5f;
  const int withDash = textVertices();
  game->cursorBlink = 1.5f;
  const int without = textVertices();
  // Four vertices for each glyph, drawn twice: 8 more with the dash.
  EXPECT_EQ(withDash - without, 2 * 4);  // one dash glyph and its shadow
}

}  // namespace
