// The score display: count-up, pop-up pool and its makers, the two draws, the best-score table.
#include "hud.h"

#include <cmath>
#include <cstdio>

#include "best_scores.h"
#include "resources.h"

static_assert(cHud::kBestRows == kBestScoreRows, "the table and its byte image have the same rows");

namespace {

const vq::sColor kBlack = 0xFF000000u;
const vq::sColor kWhite = 0xFFFFFFFFu;
const char* const kUnknownName = "UNKNOWN";

// Opacity of a text whose timer runs from 1 down to 0: in over the first quarter second, out over
// the last.
float Fade(float t) {
  if (t > 0.75f) return 4.0f * (1.0f - t);
  if (t < 0.25f) return 4.0f * t;
  return 1.0f;
}

vq::cLayer* Writer(vq::iLayer* layer) { return static_cast<vq::cLayer*>(layer); }

// A shadowed text: the shadow first, offset down and right, then the text on top.
void DrawShadowed(const vq::cFont* font, vq::iLayer* layer, const char* text, const vq::vec2& pos,
                  const vq::vec2& shadowOffset, vq::sColor shadow, vq::sColor colour, vq::eAlign align) {
  font->DrawText(Writer(layer), text, pos + shadowOffset, shadow, align);
  font->DrawText(Writer(layer), text, pos, colour, align);
}

const char* const kSleepTexts[3] = {"DAMMIT", "WRONG PILL!", "CLEAN SHEETS"};
const char* const kMissTexts[3] = {"OOPS!", "NO!!", "NO WAY!!!"};
const char* const kStompTexts[3] = {"SCULL BOMBER!", "REAL KILLA!", "GUBB'N'ROLL!"};  // then " +bonus"

// The text of a pop-up into buf; false for a kind or value no maker produces.
bool PopupText(const sPopup& p, char* buf, size_t size) {
  const bool indexed = p.value >= 0 && p.value <= 2;
  switch (p.kind) {
    case POPUP_SCORE:
      std::snprintf(buf, size, "%+i", p.value);
      return true;
    case POPUP_SLEEP:
      if (!indexed) return false;
      std::snprintf(buf, size, "%s", kSleepTexts[p.value]);
      return true;
    case POPUP_MISS:
      if (!indexed) return false;
      std::snprintf(buf, size, "%s", kMissTexts[p.value]);
      return true;
    case POPUP_STOMP:
      if (!indexed) return false;
      std::snprintf(buf, size, "%s +%i", kStompTexts[p.value], p.bonus);
      return true;
    default:
      return false;
  }
}

}  // namespace

cHud::cHud() {}

cHud::~cHud() {}

void cHud::Init() {
  miniFont = g_resources ? g_resources->GetFont("mini") : nullptr;
  font = g_resources ? g_resources->GetFont("font") : nullptr;
  for (int i = 0; i < kBestRows; ++i) {
    bestNames[i] = kUnknownName;
    bestScores[i] = 0;
  }
}

void cHud::Reset() {
  for (sPopup& p : popups) p.timer = 0.0f;
  multiplier = 1.0f;
  shownScore = 0;
  score = 0;
  stage = 0;
  countAcc = 0.0f;
  levelUpTimer = 0.0f;
}

void cHud::Update(float dt, float power) {
  // The shown score closes a fifth of its gap per step, about 30 steps a second, at most one step a
  // frame; the clock's remainder is kept when the count-up ends.
  if (score > shownScore) {
    countAcc = countAcc + 30.0f * dt;
    if (countAcc > 1.0f) {
      const vq::i32 step = (score - shownScore) / 5;
      if (step == 0) shownScore = score;
      else shownScore += step;
      countAcc -= 1.0f;
    }
  }
  for (sPopup& p : popups) {
    if (p.timer <= 0.0f) continue;
    p.timer -= dt;
    p.y -= 50.0f * dt;
  }
  if (levelUpTimer > 0.0f) levelUpTimer -= dt;
  pulse = power;
}

int cHud::AddScore(int points) {
  const float product = multiplier * static_cast<float>(points);
  const int amount = vq::FastRound(product);
  score += amount;
  return amount;
}

void cHud::SetTint(const vq::sColorF& t) { tint = t; }

void cHud::StartLevelUp() { levelUpTimer = 1.0f; }

void cHud::AddPopup(const vq::vec2& pos, int kind, int value, int bonus) {
  for (sPopup& p : popups) {
    if (p.timer > 0.0f) continue;
    p.kind = kind;
    p.timer = 1.0f;
    p.value = value;
    p.bonus = bonus;
    p.x = pos.x;
    p.y = pos.y;
    return;
  }
  // Every slot is live: the pop-up is dropped, its points (if any) were added all the same.
}

void cHud::AddScorePopup(const vq::vec2& pos, int colourType) {
  static const int kPoints[3] = {1, 5, 25};
  if (colourType < 0 || colourType > 2) return;  // the pill field has three colour types only
  const int amount = AddScore(kPoints[colourType]);
  AddPopup(pos, POPUP_SCORE, amount, 0);
}

void cHud::AddMissPopup(const vq::vec2& pos, int streak) {
  AddPopup(pos, POPUP_MISS, streak <= 2 ? streak : 2, 0);
}

void cHud::AddStompBonus(const vq::vec2& pos, int streak) {
  static const int kPoints[3] = {25, 50, 100};
  const int value = streak <= 1 ? 0 : (streak <= 3 ? 1 : 2);
  const int amount = AddScore(kPoints[value]);
  AddPopup(pos, POPUP_STOMP, value, amount);
}

void cHud::AddSleepPopup(const vq::vec2& pos, int streak) {
  const int value = streak <= 0 ? 0 : (streak <= 2 ? 1 : 2);
  AddPopup(pos, POPUP_SLEEP, value, 0);
}

void cHud::Draw(vq::iLayer* layer) {
  const vq::cFont* f = static_cast<const vq::cFont*>(font);
  layer->order = 110;
  layer->primitive = vq::PRIM_TRIANGLE_LIST;
  layer->image = f ? f->atlas : nullptr;
  layer->BeginOp();
  if (f) {
    const vq::vec2 shadow = vq::vec2::One * 2.0f;
    char buf[128];
    std::snprintf(buf, sizeof buf, "SCORES: %i", shownScore);
    DrawShadowed(f, layer, buf, vq::vec2(630.0f, 470.0f), shadow, kBlack, kWhite, vq::ALIGN_RIGHT);
    std::snprintf(buf, sizeof buf, "STAGE: %i", stage + 1);
    DrawShadowed(f, layer, buf, vq::vec2(10.0f, 470.0f), shadow, kBlack, kWhite, vq::ALIGN_LEFT);
    if (levelUpTimer > 0.0f) {
      const float t = levelUpTimer;
      const float y = 420.0f + 60.0f * t;
      const float alpha = Fade(t);
      vq::sColor black = kBlack, white = kWhite;
      black.SetAlpha(alpha);
      white.SetAlpha(alpha);
      DrawShadowed(f, layer, "LEVEL UP!", vq::vec2(320.0f, y), shadow, black, white, vq::ALIGN_CENTER);
    }
  }
  layer->EndOp();
}

void cHud::DrawPopups(vq::iLayer* layer) {
  const vq::cFont* f = static_cast<const vq::cFont*>(miniFont);
  layer->order = 10;
  layer->primitive = vq::PRIM_TRIANGLE_LIST;
  layer->image = f ? f->atlas : nullptr;
  layer->BeginOp();
  if (f) {
    const vq::sColorF black(kBlack);
    char buf[128];
    for (const sPopup& p : popups) {
      const float t = p.timer;
      if (t <= 0.0f) continue;
      if (!PopupText(p, buf, sizeof buf)) continue;
      // Four pulses a second between black and the scenery's tint, as strong as the power.
      const float phase = t * 6.2831855f * 4.0f;
      const float w = (std::sin(phase) + 1.0f) * pulse * 0.5f;
      vq::sColor colour = vq::Lerp(w, black, tint).ToColor();
      colour.SetAlpha(Fade(t));
      // Whole pixels, so the small text stays crisp as it rises.
      const vq::vec2 pos(static_cast<float>(vq::FastRound(p.x)), static_cast<float>(vq::FastRound(p.y)));
      f->DrawText(Writer(layer), buf, pos, colour, vq::ALIGN_CENTER);
    }
  }
  layer->EndOp();
}

int cHud::InsertBestScore() {
  // A score equal to a row's ranks below it.
  int row = 0;
  while (row < kBestRows && !(bestScores[row] < score)) ++row;
  if (row == kBestRows) return row;
  for (int k = kBestRows - 1; k > row; --k) {
    bestScores[k] = bestScores[k - 1];
    bestNames[k] = bestNames[k - 1];
  }
  bestScores[row] = score;
  bestNames[row].clear();  // empty until the player confirms a name
  return row;
}

const char* cHud::GetName(int row) const {
  if (row < 0 || row >= kBestRows) return "";
  return bestNames[row].c_str();
}

void cHud::SetName(int row, const std::string& name) {
  if (row < 0 || row >= kBestRows) return;
  bestNames[row] = name;
}

int cHud::ReadBestScores(const vq::u8* bytes, int count) { return ::ReadBestScores(bytes, count, bestNames, bestScores); }

int cHud::WriteBestScores(vq::u8* bytes) const { return ::WriteBestScores(bestNames, bestScores, bytes); }
