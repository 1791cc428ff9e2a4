// cGame: construction, start-up, the modes and their dispatch, the logo and the title, the quit fade and
// the pause overlay. Play rules, play-field drawing and the game-over screen are in their own files.
#include "game.h"

#include "resources.h"

namespace {

// The f32 value of 2 pi, widened to double for the wrap test.
constexpr double kTwoPi = (double)6.2831855f;

constexpr vq::u32 kBlack = 0xFF000000u;
constexpr vq::u32 kWhite = 0xFFFFFFFFu;
constexpr vq::u32 kTitleRed = 0xFFE7052Bu;

const vq::rect kScreen(0.0f, 0.0f, 640.0f, 480.0f);

// The cast is unchecked, so it holds only while every layer passed in really is a vq::cLayer.
vq::cLayer* Writer(vq::iLayer* layer) { return static_cast<vq::cLayer*>(layer); }

// A quad over `area` in one colour, as its own op with no image.
void DrawPlainQuad(vq::iLayer* layer, vq::u8 order, const vq::rect& area, vq::sColor colour) {
  layer->order = order;
  layer->image = nullptr;
  layer->BeginOp();
  Writer(layer)->AddRect(area, colour, vq::rect::Unit);
  layer->EndOp();
}

}  // namespace

// Builds only what needs no resources: the stage table and the sprites, whose third vector is half
// the first so that they are placed by their centre. Fonts, images and sounds stay null until
// Init.
cGame::cGame(vq::iDevice* dev)
    : device(dev),
      tracks{cMusicTrack(-1.0f, 0.0f, 0.33f, 0.66f), cMusicTrack(0.0f, 0.33f, 0.66f, 1.0f),
             cMusicTrack(0.66f, 1.0f, 2.0f, 3.0f)},
      beatDetector(1, 3, 5.0f) {
  InitStages();
  suspended = false;
  skullSprite = vq::sSprite(vq::vec2(22, 22), vq::vec2(0, 42), vq::vec2(11, 11), 0x77FFFFFFu);
  titleSprite = vq::sSprite(vq::vec2(512, 128), vq::vec2(0, 0), vq::vec2(256, 64), kWhite);
  spireSprite = vq::sSprite(vq::vec2(256, 256), vq::vec2(0, 0), vq::vec2(128, 128), kWhite);
  initialised = false;
}

cGame::~cGame() {}

void cGame::Init() {
  font = g_resources->GetFont("font");
  fxImage = g_resources->GetImage("fx");
  gubbImage = g_resources->GetImage("gubb");
  lineImage = g_resources->GetImage("line");
  spireImage = g_resources->GetImage("spire");
  titleImage = g_resources->GetImage("title");
  power = 0.0f;
  tracks[0].Load("tex1");
  tracks[1].Load("tex2");
  tracks[2].Load("tex3");
  // All three tracks are started before any is mixed, and the first mix uses power 0.
  for (cMusicTrack& t : tracks) t.Play();
  for (cMusicTrack& t : tracks) t.Update(power);
  pillSounds[0] = g_resources->GetSound("p1");
  pillSounds[1] = g_resources->GetSound("p2");
  pillSounds[2] = g_resources->GetSound("p3");
  toxicSound = g_resources->GetSound("toxic");
  scenery.Load();
  hero.Load(&particles, &hud);
  pillField.Load(&particles, &rings, &hud);
  hud.Init();
  LoadBestScores();
  windPhase = 0.0f;
  // The skulls start spread over the whole screen, so the first game-over screen is already
  // populated. The mass must stay above zero because UpdateGameOver divides by it.
  for (sFallingSprite& s : fallingSkulls) {
    s.vx = 0.0f;
    s.vy = vq::RandomRange(10.0f, 100.0f);
    s.x = vq::RandomRange(5.0f, 635.0f);
    s.y = vq::RandomRange(5.0f, 475.0f);
    s.mass = vq::RandomRange(1.0f, 5.0f);
  }
  // Set last, because SetSuspended and the spawn clock in Update take this flag to mean that
  // everything above is loaded.
  initialised = true;
}

void cGame::Start() {
  logoScreen.Init();
  NewGame();
  titleSpin = 0.0f;
  titleFade = 0.0f;
  titlePhase = FADE_IN;
  whiteFlash = 0.0f;
  quitting = false;
  mode = MODE_LOGO;
  quitFade = 1.0f;
}

// Resets the play state only. The mode, the title fade and whiteFlash are left alone, so the flash
// set by SetMode at game over survives the NewGame call in UpdateGameOver and still shows on the
// title.
void cGame::NewGame() {
  particles.Reset();
  scenery.Reset();
  rings.Reset();
  pillField.Reset();
  hero.Reset();
  toxicBubbles.Reset();
  hud.Reset();
  power = 0.0f;
  powerTarget = 0.0f;
  toxic = 0.0f;
  trip = 0.0f;
  playerName.clear();
  SetStage(0);
}

void cGame::SetMode(eGameMode m) {
  if (m == MODE_GAME_OVER) {
    gameOverPhase = FADE_IN;
    // Stored here but not used until the title, which counts it down over about one second.
    whiteFlash = 1.0f;
    // A separate copy for the music: UpdateGameOver lowers it by 0.1 per second, so a game that
    // ends at power 0.8 takes eight seconds to fall to the first layer.
    gameOverPower = power;
    gameOverFade = 0.0f;
    gameOverAlpha = 0.0f;
    // A result below 3 opens name entry for that row; with 3, OnInputGameOver goes straight to
    // waiting for a press.
    bestPlace = hud.InsertBestScore();
    cursorBlink = 0.0f;
  }
  mode = m;
}

void cGame::SetSuspended(bool s) {
  // Set first, so the frame drawn for the inactive window already carries the PAUSE overlay.
  suspended = s;
  // Before Init only the flag is kept: the font is still null, and Render reads its atlas for the
  // PAUSE text.
  if (!initialised) return;
  if (s) {
    device->PauseAudio();
    // OnInput drops events while suspended, so a key released during the pause would otherwise
    // stay held.
    hero.ReleaseKeys();
    Render();  // the engine draws no frames of its own while the window is inactive
  } else {
    device->ResumeAudio();
    device->UpdateAudio();
  }
}

bool cGame::Update(float dt) {
  // A frame that arrives while suspended is taken as the end of the pause, so audio resumes before
  // anything advances.
  if (suspended) SetSuspended(false);
  // This clock runs in every mode, not just during play.
  if (initialised) pillField.TickSpawnClock(dt);
  switch (mode) {
    case MODE_LOGO:
      scenery.Update(dt, 0.0f);
      if (logoScreen.Update(dt)) mode = MODE_TITLE;
      break;
    case MODE_PLAY:
      UpdatePlay(dt);
      break;
    case MODE_TITLE:
      if (whiteFlash > 0.0f) whiteFlash -= dt;
      scenery.Update(dt, 0.0f);
      // The turning speed follows the square of the fade: a quarter radian per second at fade 0.5,
      // one radian per second when fully shown.
      titleSpin += dt * (titleFade * titleFade);
      // One subtraction is enough as long as a single frame adds less than a full turn.
      if ((double)titleSpin > kTwoPi) titleSpin = (float)((double)titleSpin - kTwoPi);
      switch (titlePhase) {
        case FADE_IN:
          titleFade += dt;
          if (titleFade > 1.0f) {
            titleFade = 1.0f;
            titlePhase = FADE_SHOWN;
          }
          break;
        case FADE_SHOWN:
          break;
        case FADE_OUT:
          titleFade -= dt;
          // The phase goes back to FADE_IN here so that the next visit to the title, after a game
          // over, fades in from zero.
          if (titleFade <= 0.0f) {
            titleFade = 0.0f;
            titlePhase = FADE_IN;
            mode = MODE_PLAY;
          }
          break;
      }
      break;
    case MODE_GAME_OVER:
      UpdateGameOver(dt);
      break;
  }
  // The current mode has already been updated by now, so it keeps moving underneath the quit fade.
  if (!quitting) return false;
  quitFade -= dt;
  for (cMusicTrack& t : tracks) t.SetVolume(quitFade);
  // The test is strict: with dt 0.25 the fade reads 0.75, 0.5, 0.25 and 0, and only the fifth
  // frame, at -0.25, ends the loop.
  return quitFade < 0.0f;
}

void cGame::Render() {
  // The other modes paint DrawWorld first; the game-over screen has no backdrop of its own and
  // relies on this white clear.
  if (mode == MODE_GAME_OVER) device->Clear(0x00FFFFFFu);
  device->BeginScene();  // a lost device still gets its layer built and ended
  vq::iLayer* layer = device->BeginLayer();
  vq::cFont* text = static_cast<vq::cFont*>(font);

  switch (mode) {
    case MODE_LOGO:
      DrawWorld(layer);
      logoScreen.Draw(layer);
      break;
    case MODE_PLAY:
      DrawWorld(layer);
      break;
    case MODE_TITLE: {
      DrawWorld(layer);
      // Squared to match the spin in Update, so the title is at a quarter of its opacity halfway
      // through the fade.
      const float a = titleFade * titleFade;
      spireSprite.alpha = a;
      titleSprite.alpha = a;

      layer->order = 240;
      layer->image = spireImage;
      layer->BeginOp();
      spireSprite.DrawRotated(vq::vec2(320, 220), titleSpin, vq::vec2(1, 1));
      layer->EndOp();

      layer->order = 241;
      layer->image = titleImage;
      layer->BeginOp();
      titleSprite.Draw(vq::vec2(320, 228));
      layer->EndOp();

      layer->order = 242;
      layer->primitive = vq::PRIM_TRIANGLE_LIST;
      layer->image = text->atlas;
      layer->BeginOp();
      vq::sColor red = vq::sColor(kTitleRed).SetAlpha(a);
      vq::sColor white = vq::sColor(kWhite).SetAlpha(a);
      static const char kStart[] = "PRESS ANY KEY TO START RUD ORARE";
      static const char kHome[] = "'ESC' TO GO HOME";
      // The white copies sit two pixels right and down and are written first, so the red text lies
      // over them as its shadow.
      text->DrawText(Writer(layer), kStart, vq::vec2(322, 352), white, vq::ALIGN_CENTER);
      text->DrawText(Writer(layer), kHome, vq::vec2(322, 382), white, vq::ALIGN_CENTER);
      text->DrawText(Writer(layer), kStart, vq::vec2(320, 350), red, vq::ALIGN_CENTER);
      text->DrawText(Writer(layer), kHome, vq::vec2(320, 380), red, vq::ALIGN_CENTER);
      layer->EndOp();

      // The countdown can end slightly below zero, and the test keeps a negative alpha from being
      // drawn.
      if (whiteFlash > 0.0f) DrawPlainQuad(layer, 254, kScreen, vq::sColor(kWhite).SetAlpha(whiteFlash));
      break;
    }
    case MODE_GAME_OVER:
      DrawGameOver(layer);
      break;
  }

  // Drawn after the mode switch, so it darkens whichever mode is active: a quitFade of 0.75 gives
  // black at alpha 0.25.
  if (quitting) DrawPlainQuad(layer, 250, kScreen, vq::sColor(kBlack).SetAlpha(1.0f - quitFade));

  if (suspended) {
    DrawPlainQuad(layer, 253, vq::rect(0, 200, 640, 280), vq::sColor(kBlack).SetAlpha(0.7f));
    layer->order = 255;
    layer->primitive = vq::PRIM_TRIANGLE_LIST;
    layer->image = text->atlas;
    layer->BeginOp();
    text->DrawText(Writer(layer), "PAUSE", vq::vec2(322, 250), kBlack, vq::ALIGN_CENTER);
    text->DrawText(Writer(layer), "PAUSE", vq::vec2(320, 248), kWhite, vq::ALIGN_CENTER);
    layer->EndOp();
  }

  device->EndLayer();
  device->EndScene();
}

// The logo and the title react to presses alone, while play and game over receive every event and
// do their own filtering.
void cGame::OnInput(const vq::sInputEvent* event) {
  if (suspended) return;
  const bool press = event->type == vq::EVENT_KEY_DOWN || event->type == vq::EVENT_BUTTON_DOWN;
  switch (mode) {
    case MODE_LOGO:
      if (press) logoScreen.Skip();
      break;
    case MODE_PLAY:
      OnInputPlay(event);
      break;
    case MODE_TITLE:
      if (!press) break;
      switch (titlePhase) {
        case FADE_IN:
          // The phase is left for Update to change: its next step pushes the fade past 1 and moves
          // on to FADE_SHOWN. Starting the game therefore takes another press.
          titleFade = 1.0f;
          break;
        case FADE_SHOWN:
          // The event type is checked along with the code, so a button press can't be taken for
          // the Escape key.
          if (event->type == vq::EVENT_KEY_DOWN && event->code == 0x1B && !quitting) quitting = true;
          else titlePhase = FADE_OUT;
          break;
        case FADE_OUT:
          // Skips the rest of the fade; the next Update finds it at or below zero and enters play.
          titleFade = 0.0f;
          break;
      }
      break;
    case MODE_GAME_OVER:
      OnInputGameOver(event);
      break;
  }
}
