// The game controller: start-up, the mode cycle, the title's phases and white flash, the quit fade with
// the music, and the pause while the window is inactive.
#include <gtest/gtest.h>

#include <cmath>

#include "bass/testing.h"
#include "d3d8/testing.h"
#include "game_fixture.h"

namespace {

using gametest::GameTest;

// Drives one game object with key presses, mouse buttons and updates, then compares its fields,
// the ops it drew and the presented frame. The fixture's StartGame, ToTitle and ToPlay bring the
// game to a known mode, and from there the tests move time on through the dt given to Update.
// Update answers false while the loop should go on and true once the quit fade has run out. Many
// steps are binary fractions such as 0.25, so the fades land exactly on 0 or 1 and can be compared
// without a tolerance.
constexpr int kEscape = 0x1B;
const float kTwoPi = 6.2831855f;

TEST_F(GameTest, ConstructionSetsTheTracksDetectorAndFramesAndLoadsNothing) {
  // Each row is riseStart, riseEnd, fallStart, fallEnd on the power scale. Neighbouring layers
  // cross: between 0.33 and 0.66 the first falls while the second holds. The third falls only from
  // 2 to 3, so at power 1 it is at its full level.
  const float envelopes[3][4] = {{-1.0f, 0.0f, 0.33f, 0.66f}, {0.0f, 0.33f, 0.66f, 1.0f}, {0.66f, 1.0f, 2.0f, 3.0f}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(game->tracks[i].riseStart, envelopes[i][0]);
    EXPECT_EQ(game->tracks[i].riseEnd, envelopes[i][1]);
    EXPECT_EQ(game->tracks[i].fallStart, envelopes[i][2]);
    EXPECT_EQ(game->tracks[i].fallEnd, envelopes[i][3]);
    EXPECT_EQ(game->tracks[i].music, nullptr);
  }
  EXPECT_EQ(game->beatDetector.firstBin, 1);
  EXPECT_EQ(game->beatDetector.lastBin, 3);
  EXPECT_EQ(game->beatDetector.decay, 5.0f);
  EXPECT_EQ(game->font, nullptr);
  EXPECT_FALSE(game->initialised);
  EXPECT_FALSE(game->suspended);
  EXPECT_TRUE(game->playerName.empty());

  struct Frame {
    const vq::sSprite& sprite;
    vq::rect frame;
    vq::u32 colour;
    vq::vec2 pivot;
  };
  // The pivots are half the sprite sizes, 11 of 22 and 256 by 64 of 512 by 128, so position means
  // the centre. The skull's translucency sits in its colour, alpha byte 0x77, while the separate
  // alpha field stays 1.
  const Frame frames[] = {
      {game->skullSprite, vq::rect(22, 22, 0, 42), 0x77FFFFFFu, vq::vec2(11, 11)},
      {game->titleSprite, vq::rect(512, 128, 0, 0), 0xFFFFFFFFu, vq::vec2(256, 64)},
      {game->spireSprite, vq::rect(256, 256, 0, 0), 0xFFFFFFFFu, vq::vec2(128, 128)},
  };
  for (const Frame& f : frames) {
    EXPECT_EQ(f.sprite.frame.x0, f.frame.x0);
    EXPECT_EQ(f.sprite.frame.y0, f.frame.y0);
    EXPECT_EQ(f.sprite.frame.x1, f.frame.x1);
    EXPECT_EQ(f.sprite.frame.y1, f.frame.y1);
    EXPECT_EQ((vq::u32)f.sprite.colour, f.colour);
    EXPECT_EQ(f.sprite.alpha, 1.0f);
    EXPECT_EQ(f.sprite.pivot, f.pivot);
  }
}

TEST_F(GameTest, InitTakesTheResourcesStartsTheMusicAndSeedsTheSkullsInOrder) {
  vq::SeedRandom(4242);
  game->Init();
  EXPECT_EQ(game->font, g_resources->GetFont("font"));
  EXPECT_EQ(game->gubbImage, Image("gubb"));
  EXPECT_EQ(game->fxImage, Image("fx"));
  EXPECT_EQ(game->lineImage, Image("line"));
  EXPECT_EQ(game->spireImage, Image("spire"));
  EXPECT_EQ(game->titleImage, Image("title"));
  EXPECT_EQ(game->pillSounds[0], g_resources->GetSound("p1"));
  EXPECT_EQ(game->pillSounds[2], g_resources->GetSound("p3"));
  EXPECT_EQ(game->toxicSound, g_resources->GetSound("toxic"));
  EXPECT_EQ(game->tracks[0].music, g_resources->GetMusic("tex1"));
  EXPECT_EQ(game->tracks[2].music, g_resources->GetMusic("tex3"));
  // The first layer alone plays at power 0.
  EXPECT_EQ(game->tracks[0].envelope, 1.0f);
  EXPECT_EQ(game->tracks[1].envelope, 0.0f);
  EXPECT_EQ(game->tracks[2].envelope, 0.0f);
  EXPECT_TRUE(game->initialised);
  EXPECT_EQ(game->hud.bestNames[0], "UNKNOWN");

  // The same seed replays the draws Init made. The loop must ask in Init's order, vy, x, y, mass
  // for one skull after another, because each call advances the shared generator. A new draw in
  // Init ahead of the skulls would shift every value here.
  vq::SeedRandom(4242);
  for (const sFallingSprite& s : game->fallingSkulls) {
    EXPECT_EQ(s.vx, 0.0f);
    EXPECT_EQ(s.vy, vq::RandomRange(10, 100));
    EXPECT_EQ(s.x, vq::RandomRange(5, 635));
    EXPECT_EQ(s.y, vq::RandomRange(5, 475));
    EXPECT_EQ(s.mass, vq::RandomRange(1, 5));
  }
}

TEST_F(GameTest, StartShowsTheLogoAndTheLogoGivesWayToTheTitleAfterFiveSeconds) {
  StartGame();
  EXPECT_EQ(game->mode, MODE_LOGO);
  EXPECT_EQ(game->quitFade, 1.0f);
  EXPECT_FALSE(game->quitting);
  EXPECT_EQ(game->stage, 0);
  // 49 steps make 4.9 seconds, just short of the change. The next loop allows two more steps
  // because 0.1 has no exact float form, and the sum after 50 steps may fall slightly below five.
  for (int i = 0; i < 49; ++i) EXPECT_FALSE(game->Update(0.1f));
  EXPECT_EQ(game->mode, MODE_LOGO);
  for (int i = 0; i < 2 && game->mode == MODE_LOGO; ++i) game->Update(0.1f);
  EXPECT_EQ(game->mode, MODE_TITLE);
  EXPECT_EQ(game->titlePhase, FADE_IN);
  EXPECT_EQ(game->titleFade, 0.0f);
}

TEST_F(GameTest, AKeyOrButtonSkipsTheLogoToItsLastSecond) {
  StartGame();
  game->Update(0.5f);
  Input(Button(1));
  EXPECT_TRUE(game->logoScreen.skipping);
  // The skip at 0.5 seconds leaves one second to run, not zero: after 0.9 more the logo still
  // stands, and the tenth or eleventh step brings the title.
  for (int i = 0; i < 9; ++i) game->Update(0.1f);
  EXPECT_EQ(game->mode, MODE_LOGO);
  for (int i = 0; i < 2 && game->mode == MODE_LOGO; ++i) game->Update(0.1f);
  EXPECT_EQ(game->mode, MODE_TITLE);
}

TEST_F(GameTest, AKeyHeldThroughTheTitleCutsTheFadeInThenItsRepeatStartsPlayOneSecondLater) {
  StartGame();
  game->mode = MODE_TITLE;
  game->Update(0.25f);
  Press('A');
  // The key only sets the fade to its end value. The phase changes in the next Update, which is
  // why a frame of 0.01 follows before the repeat is sent.
  EXPECT_EQ(game->titleFade, 1.0f);
  EXPECT_EQ(game->titlePhase, FADE_IN);
  game->Update(0.01f);
  EXPECT_EQ(game->titlePhase, FADE_SHOWN);
  Press('A', /*repeat=*/true);
  EXPECT_EQ(game->titlePhase, FADE_OUT);
  game->Update(0.5f);
  EXPECT_EQ(game->mode, MODE_TITLE);
  EXPECT_EQ(game->titleFade, 0.5f);
  game->Update(0.5f);
  EXPECT_EQ(game->mode, MODE_PLAY);
  EXPECT_EQ(game->titleFade, 0.0f);
  // Leaving for play also puts the phase back to FADE_IN with a fade of 0. Entering the title sets
  // neither, so the next title depends on what is left here.
  EXPECT_EQ(game->titlePhase, FADE_IN);
}

TEST_F(GameTest, AKeyDuringTheFadeOutStartsPlayAtTheNextUpdate) {
  ToTitle();
  Input(Button(2));
  EXPECT_EQ(game->titlePhase, FADE_OUT);
  game->Update(0.1f);
  Press('X');
  EXPECT_EQ(game->titleFade, 0.0f);
  // A tiny frame is enough: the key has already emptied the fade, and Update makes the mode change
  // when it finds nothing left.
  game->Update(0.001f);
  EXPECT_EQ(game->mode, MODE_PLAY);
}

TEST_F(GameTest, TitleSpinReachingExactlyTwoPiIsKeptAndOnlyAboveIsReducedOnce) {
  ToTitle();
  game->titleSpin = kTwoPi - 0.5f;
  game->Update(0.5f);
  // At full fade the spin gains one radian a second, so this frame lands on kTwoPi itself. The
  // wrap compares with greater-than, and equality is left alone.
  EXPECT_EQ(game->titleSpin, kTwoPi);
  game->Update(0.5f);
  const float above = kTwoPi + 0.5f;
  // The expected value is subtracted in double and then narrowed, since a plain float subtraction
  // could round differently and break the exact comparison.
  EXPECT_EQ(game->titleSpin, (float)((double)above - (double)kTwoPi));
  // Spin follows the square of the fade: a half-faded title turns at a quarter speed.
  game->titleSpin = 0.0f;
  game->titleFade = 0.5f;
  game->Update(1.0f);
  EXPECT_EQ(game->titleSpin, 0.25f);
}

TEST_F(GameTest, EscapeTwiceInTheShownTitleStartsTheQuitFadeThenTheFadeOutAndTheQuitWins) {
  ToTitle();
  Press(kEscape);
  // The first Escape is used up by the quit and leaves the title phase alone. With quitting
  // already set, the second acts like an ordinary key and starts the fade-out.
  EXPECT_TRUE(game->quitting);
  EXPECT_EQ(game->titlePhase, FADE_SHOWN);
  Press(kEscape);
  EXPECT_EQ(game->titlePhase, FADE_OUT);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(game->Update(0.25f)) << "frame " << i;
  EXPECT_EQ(game->quitFade, 0.0f);
  EXPECT_EQ(game->mode, MODE_PLAY);  // the title's fade-out ran out in the same second
  EXPECT_TRUE(game->Update(0.25f));
}

TEST_F(GameTest, AFrameOfExactlyTheRemainingQuitFadeKeepsTheLoopAndTheNextEndsIt) {
  ToPlay();
  Press(kEscape);
  ASSERT_TRUE(game->quitting);
  EXPECT_FALSE(game->Update(0.75f));
  EXPECT_EQ(game->quitFade, 0.25f);
  for (const cMusicTrack& t : game->tracks) EXPECT_EQ(t.volume, 0.25f);
  // The fade reaches exactly 0 here and the loop still goes on. Update ends it only when the fade
  // is below 0, so one more frame is needed, however short.
  EXPECT_FALSE(game->Update(0.25f));
  EXPECT_EQ(game->quitFade, 0.0f);
  EXPECT_TRUE(game->Update(0.001f));
  // The last volume is slightly negative, about -0.001: the tracks take the fade as it is, without
  // a clamp at 0.
  for (const cMusicTrack& t : game->tracks) EXPECT_EQ(t.volume, game->quitFade);
  // Escape again changes nothing: the fade is never restarted.
  Press(kEscape);
  EXPECT_LT(game->quitFade, 0.0f);
}

TEST_F(GameTest, TheQuitFadeIsABlackQuadOverTheFrameThatDarkensWithTheFade) {
  ToPlay();
  game->Render();
  // The op count of a plain play frame is the base line, so the check does not depend on how many
  // ops the play mode itself needs.
  const size_t plain = FrameOps().size();
  Press(kEscape);
  // A quarter second takes the fade from 1 to 0.75, and the quad's alpha is the remainder, 1 -
  // 0.75 = 0.25.
  game->Update(0.25f);
  game->Render();
  std::vector<const vq::cOp*> ops = FrameOps();
  ASSERT_EQ(ops.size(), plain + 1);
  const vq::cOp* quit = ops.back();
  EXPECT_EQ(quit->order, 250);
  EXPECT_EQ(quit->image, nullptr);
  ASSERT_EQ(VertexCount(quit), 4);
  for (const vq::sVertex& v : vqtest::Vertices(*quit))
    EXPECT_EQ((vq::u32)v.colour, (vq::u32)vq::sColor(0xFF000000u).SetAlpha(0.25f));
}

TEST_F(GameTest, SuspendingBeforeInitOnlyRecordsTheFlagAndTheFirstUpdateResumes) {
  const int presents = plat::d3d8test::PresentCount();
  game->SetSuspended(true);
  EXPECT_TRUE(game->suspended);
  // No frame may be presented and no audio paused before Init; the flag alone changes.
  EXPECT_EQ(plat::d3d8test::PresentCount(), presents);
  EXPECT_FALSE(plat::bass::OutputPaused());
  StartGame();
  game->Update(0.01f);
  EXPECT_FALSE(game->suspended);
  EXPECT_FALSE(plat::bass::OutputPaused());
}

TEST_F(GameTest, SuspendingPausesTheAudioReleasesTheKeysAndDrawsOnePausedFrame) {
  ToPlay();
  Press(0x27);  // Right
  ASSERT_TRUE(game->hero.keys[1]);
  game->Render();
  // The same pixel is read before and after the pause. It lies inside the later band but away from
  // the text, so the two values show the darkening alone.
  const vq::u32 sky = plat::d3d8test::LastPresented().At(40, 210);
  const int presents = plat::d3d8test::PresentCount();
  game->SetSuspended(true);
  EXPECT_TRUE(plat::bass::OutputPaused());
  EXPECT_FALSE(game->hero.keys[1]);
  EXPECT_EQ(plat::d3d8test::PresentCount(), presents + 1);
  std::vector<int> orders = Orders(FrameOps());
  ASSERT_GE(orders.size(), 2u);
  EXPECT_EQ(orders[orders.size() - 2], 253);
  EXPECT_EQ(orders.back(), 255);

  // The PAUSE frame: a dark band across the middle, the text white on it.
  const plat::d3d8test::Frame frame = plat::d3d8test::LastPresented();
  ASSERT_EQ(frame.width, 640);
  const vq::u32 band = frame.At(40, 210);
  // The shifts pick blue, green and red. 77 of 255 is the 30 % that shows through, so a channel of
  // 200 becomes 60, with 2 allowed for rounding.
  for (int shift : {0, 8, 16})  // 70 % black over the sky
    EXPECT_NEAR((int)((band >> shift) & 0xFF), (int)((sky >> shift) & 0xFF) * 77 / 255, 2) << std::hex << sky << " " << band;
  int white = 0;
  for (int x = 270; x < 370; ++x)
    for (int y = 225; y < 255; ++y) white += frame.At(x, y) == 0xFFFFFFFFu;
  EXPECT_GT(white, 50);

  // Input is ignored while suspended; the next Update resumes.
  Press(0x27);
  EXPECT_FALSE(game->hero.keys[1]);
  game->Update(0.01f);
  EXPECT_FALSE(game->suspended);
  EXPECT_FALSE(plat::bass::OutputPaused());
  game->Render();
  // Orders from 250 up belong to the overlays, so staying below 250 shows that neither the band
  // nor the text outlives the pause.
  for (int order : Orders(FrameOps())) EXPECT_LT(order, 250);
}

TEST_F(GameTest, TheWhiteFlashOpensTheTitleAfterAGameOverOnly) {
  StartGame();
  while (game->mode == MODE_LOGO) game->Update(0.1f);
  game->Render();
  std::vector<int> orders = Orders(FrameOps());
  // The title's own ops end at 242. A flash would follow them as order 254, so this ending proves
  // that the title after the logo has none.
  EXPECT_EQ(std::vector<int>(orders.end() - 3, orders.end()), (std::vector<int>{240, 241, 242}));

  // Assigning the field skips the entry actions. The SetMode call after it runs them, and that is
  // where the flash is set to 1.
  game->mode = MODE_PLAY;
  game->SetMode(MODE_GAME_OVER);
  ASSERT_EQ(game->bestPlace, 3);  // a score of 0 takes no row
  game->Update(1.5f);             // faded in
  Press('Q');
  for (int i = 0; i < 20 && game->mode == MODE_GAME_OVER; ++i) game->Update(0.1f);
  ASSERT_EQ(game->mode, MODE_TITLE);
  EXPECT_EQ(game->titlePhase, FADE_IN);
  EXPECT_EQ(game->titleFade, 0.0f);
  // The flash is still whole although game-over frames have passed: it starts to run down only in
  // the title, at one per second.
  EXPECT_EQ(game->whiteFlash, 1.0f);
  game->Render();
  std::vector<const vq::cOp*> ops = FrameOps();
  EXPECT_EQ(ops.back()->order, 254);
  EXPECT_EQ(VertexCount(ops.back()), 4);
  const plat::d3d8test::Frame frame = plat::d3d8test::LastPresented();
  EXPECT_EQ(frame.At(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(frame.At(320, 450), 0xFFFFFFFFu);

  for (int i = 0; i < 4; ++i) game->Update(0.25f);
  EXPECT_EQ(game->whiteFlash, 0.0f);
  game->Render();
  EXPECT_EQ(FrameOps().back()->order, 242);
}

TEST_F(GameTest, NewGameResetsTheRunningValuesAndTheStageButNotTheMode) {
  ToPlay();
  // Each value is set away from its start value first, so that a field NewGame forgot would show.
  game->power = 0.7f;
  game->powerTarget = 0.9f;
  game->toxic = 0.4f;
  game->trip = 33.0f;
  game->playerName = "ABC";
  game->SetStage(5);
  game->hud.score = 1234;
  game->NewGame();
  EXPECT_EQ(game->mode, MODE_PLAY);
  EXPECT_EQ(game->power, 0.0f);
  EXPECT_EQ(game->powerTarget, 0.0f);
  EXPECT_EQ(game->toxic, 0.0f);
  EXPECT_EQ(game->trip, 0.0f);
  EXPECT_TRUE(game->playerName.empty());
  EXPECT_EQ(game->stage, 0);
  EXPECT_EQ(game->hud.stage, 0);
  EXPECT_EQ(game->hud.score, 0);
  // The stage's pill limits must follow the stage back to 0, not just the stage number.
  EXPECT_EQ(game->pillField.pillLimit[0], 10);
}

TEST_F(GameTest, EnteringGameOverPreparesTheScreenAndPlacesTheScore) {
  ToPlay();
  game->power = 0.6f;
  game->hud.score = 250;
  game->SetMode(MODE_GAME_OVER);
  EXPECT_EQ(game->mode, MODE_GAME_OVER);
  EXPECT_EQ(game->gameOverPhase, FADE_IN);
  EXPECT_EQ(game->gameOverPower, 0.6f);
  EXPECT_EQ(game->gameOverFade, 0.0f);
  EXPECT_EQ(game->gameOverAlpha, 0.0f);
  EXPECT_EQ(game->whiteFlash, 1.0f);
  EXPECT_EQ(game->cursorBlink, 0.0f);
  // Places count from 0, so 250 takes the first row; a place of 3 means that the score made no
  // row.
  EXPECT_EQ(game->bestPlace, 0);
  EXPECT_EQ(game->hud.bestScores[0], 250);
  // Entering the title has no entry actions.
  game->titlePhase = FADE_SHOWN;
  game->titleFade = 0.4f;
  game->SetMode(MODE_TITLE);
  EXPECT_EQ(game->titlePhase, FADE_SHOWN);
  EXPECT_EQ(game->titleFade, 0.4f);
}

}  // namespace
