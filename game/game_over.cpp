// cGame's game-over screen: the music falling back to its first layer, the fades, skulls drifting down
// a white screen in a swaying wind, the captions and the best-score table with name entry; and the
// best-score file, read once at start and saved at each confirmed name, inside the per-user folder.
#include "game.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "best_scores.h"

namespace {

constexpr double kTwoPi = (double)6.2831855f;  // the f32 values, widened
constexpr double kPi = (double)3.14159265f;

constexpr vq::i32 kVkBackspace = 8;
constexpr vq::i32 kVkEnter = 13;

const char kBestScoreFile[] = "hs.dat";

vq::cLayer* Writer(vq::iLayer* layer) { return static_cast<vq::cLayer*>(layer); }

// A text with its shadow one pixel right and down, the shadow first so that the text lies on top.
void DrawShadowed(vq::iLayer* layer, const vq::cFont* font, const char* text, const vq::vec2& pos, vq::sColor colour,
                  vq::sColor shadow, vq::eAlign align) {
  font->DrawText(Writer(layer), text, vq::vec2(pos.x + 1.0f, pos.y + 1.0f), shadow, align);
  font->DrawText(Writer(layer), text, pos, colour, align);
}

// Runs `access` with the current directory switched to the per-user folder, and restores it after.
template <typename Access>
void InUserFolder(vq::iDevice* device, Access access) {
  const std::wstring saved = device->GetWString(vq::DW_CURRENT_DIRECTORY);
  device->SetWString(vq::DW_CURRENT_DIRECTORY, device->GetWString(vq::DW_USER_FOLDER));
  access();
  device->SetWString(vq::DW_CURRENT_DIRECTORY, saved.c_str());
}

}  // namespace

void cGame::UpdateGameOver(float dt) {
  gameOverPower -= 0.1f * dt;
  if (gameOverPower < 0.0f) gameOverPower = 0.0f;
  for (cMusicTrack& t : tracks) t.Update(gameOverPower);

  switch (gameOverPhase) {
    case FADE_IN:
      gameOverFade += dt;
      if (gameOverFade > 1.0f) {
        gameOverFade = 1.0f;
        gameOverPhase = FADE_SHOWN;
      }
      break;
    case FADE_SHOWN:
      break;
    case FADE_OUT:
      gameOverFade -= dt;
      if (gameOverFade <= 0.0f) {
        gameOverFade = 0.0f;
        SetMode(MODE_TITLE);
        NewGame();
      }
      break;
  }
  gameOverAlpha = gameOverFade;

  cursorBlink += dt;
  if (cursorBlink > 2.0f) cursorBlink -= 2.0f;

  windPhase += dt;
  if ((double)windPhase > kTwoPi) windPhase = (float)((double)windPhase - kTwoPi);
  wind = std::sin(windPhase) * 20.0f;

  for (sFallingSprite& s : fallingSkulls) {
    s.vx += wind * dt * (1.0f / s.mass);
    s.x += s.vx * dt;
    s.y += s.vy * dt;
    if (s.y > 485.0f || s.x > 650.0f || s.x < -10.0f) {
      s.x = vq::RandomRange(5.0f, 635.0f);
      s.y = -11.0f;
      s.vx = 0.0f;
    }
  }
}

void cGame::DrawGameOver(vq::iLayer* layer) {
  layer->order = 5;
  layer->image = gubbImage;
  layer->BeginOp();
  for (const sFallingSprite& s : fallingSkulls) {
    // Skulls fade towards the centre of the screen, inside 300 pixels of it.
    float d = ((s.x - 320.0f) * (s.x - 320.0f) + (s.y - 240.0f) * (s.y - 240.0f)) / 90000.0f;
    if (d > 1.0f) d = 1.0f;
    skullSprite.alpha = gameOverFade * d;
    skullSprite.Draw(vq::vec2(s.x, s.y));
  }
  layer->EndOp();

  const vq::cFont* text = static_cast<const vq::cFont*>(font);
  layer->order = 6;
  layer->primitive = vq::PRIM_TRIANGLE_LIST;
  layer->image = text->atlas;
  layer->BeginOp();

  const float pulse = (float)((0.25 * std::sin((double)cursorBlink * kPi) + 0.75) * gameOverAlpha);
  const vq::sColor red = vq::sColor(0xFF9A0E0Eu).SetAlpha(gameOverAlpha);
  const vq::sColor grey = vq::sColor(0xFF4E4E4Eu).SetAlpha(gameOverAlpha);
  const vq::sColor darkRed = vq::sColor(0xFFBD0000u).SetAlpha(pulse);
  const vq::sColor yellow = vq::sColor(0xFFF7E300u).SetAlpha(pulse);

  char line[50];
  DrawShadowed(layer, text, "THIS IS HOW IT HAPPENS...", vq::vec2(320, 160), red, grey, vq::ALIGN_CENTER);
  DrawShadowed(layer, text, "DRUGS KILL YOU SOONER OR LATER. BEWARE.", vq::vec2(320, 180), red, grey,
               vq::ALIGN_CENTER);
  snprintf(line, sizeof line, "YOU'VE GAINED %i (STAGE %i)", (int)hud.score, (int)stage + 1);
  DrawShadowed(layer, text, line, vq::vec2(320, 230), darkRed, yellow, vq::ALIGN_CENTER);
  DrawShadowed(layer, text, "BEST SCORES", vq::vec2(320, 300), red, grey, vq::ALIGN_CENTER);

  for (int i = 0; i < kBestScoreRows; ++i) {
    const float y = 350.0f + 40.0f * (float)i;
    const bool naming = bestPlace == i;
    const vq::sColor colour = naming ? darkRed : red;
    const vq::sColor shadow = naming ? yellow : grey;
    // Names come from the best-score file: they are only ever arguments, never the format.
    if (naming) snprintf(line, sizeof line, cursorBlink <= 1.0f ? "%s-" : "%s", playerName.c_str());
    else snprintf(line, sizeof line, "%s", hud.GetName(i));
    DrawShadowed(layer, text, line, vq::vec2(100, y), colour, shadow, vq::ALIGN_LEFT);
    snprintf(line, sizeof line, "%i", (int)hud.bestScores[i]);
    DrawShadowed(layer, text, line, vq::vec2(540, y), colour, shadow, vq::ALIGN_RIGHT);
  }
  layer->EndOp();
}

void cGame::OnInputGameOver(const vq::sInputEvent* event) {
  if (bestPlace < 3) {
    if (event->type != vq::EVENT_KEY_DOWN) return;
    const vq::i32 code = event->code;
    if (code == kVkBackspace) {
      if (!playerName.empty()) playerName.pop_back();
    } else if (code == kVkEnter) {
      hud.SetName(bestPlace, playerName);
      bestPlace = 5;
      SaveBestScores();
    } else {
      // Letters and digits by their key, so upper case whatever Shift and Caps Lock say.
      char c = 0;
      if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) c = (char)code;
      else if (code >= 0x60 && code <= 0x69) c = (char)(code - 0x30);  // the numeric pad's digits
      if (c && (int)playerName.size() < kNameMax) playerName += c;
    }
    return;
  }
  if (event->type != vq::EVENT_KEY_DOWN && event->type != vq::EVENT_BUTTON_DOWN) return;
  if (gameOverPhase == FADE_SHOWN) gameOverPhase = FADE_OUT;
  else if (gameOverPhase == FADE_OUT) gameOverFade = 0.0f;
}

void cGame::LoadBestScores() {
  InUserFolder(device, [&] {
    vq::u8 buffer[kBestScoreFileMax];
    const int count = ReadBestScoreFile(kBestScoreFile, buffer);
    ReadBestScores(buffer, count, hud.bestNames, hud.bestScores);
  });
}

void cGame::SaveBestScores() {
  InUserFolder(device, [&] {
    vq::u8 buffer[kBestScoreFileMax];
    const int length = WriteBestScores(hud.bestNames, hud.bestScores, buffer);
    WriteBestScoreFile(kBestScoreFile, buffer, length);  // a failed save leaves the old file; nothing is shown
  });
}
