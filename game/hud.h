// The score display: the running game's score counting up in the bottom right, the stage in the
// bottom left, the rising "LEVEL UP!", the short-lived pop-up texts over the play field, and the
// best-score table (three names and scores, best first) that the game-over screen shows and fills.
//
// Owns: the score, the stage multiplier and stage shown, the pool of 50 pop-ups, the best-score table.
// Uses: the registry's fonts "mini" (pop-ups) and "font" (score, stage, LEVEL UP), the layer's open op.
// Every scoring contact turns into points here, with the current stage's multiplier. The table's
// byte image (the best-score file's layout) is best_scores.{h,cpp}; ReadBestScores and
// WriteBestScores hand the table to it.
#pragma once

#include <string>

#include "vq/vq.h"

enum ePopupKind : int {
  POPUP_SCORE = 0,  // the points of a power pill
  POPUP_SLEEP = 1,  // a remark on an eaten sleep pill
  POPUP_MISS = 2,   // a remark on a skull hit
  POPUP_STOMP = 3   // the bonus of a stomped skull
};

// One pop-up text in screen pixels. A slot whose timer is 0 or below is free.
struct sPopup {
  vq::i32 value = 0;  // kind 0: the points added; kinds 1-3: the index 0..2 of the text
  vq::i32 bonus = 0;  // kind 3: the points added by the stomp; otherwise 0
  vq::i32 kind = POPUP_SCORE;
  float x = 0.0f;      // the text is centred on it
  float y = 0.0f;      // falls 50 per second, so the text rises
  float timer = 0.0f;  // life left in seconds, 1 when made
};

class cHud {
 public:
  static constexpr int kPopups = 50;
  static constexpr int kBestRows = 3;

  cHud();
  ~cHud();

  void Init();   // fonts from the registry; the best-score table to its defaults
  void Reset();  // a new game; the best-score table, pulse and tint stay
  void Update(float dt, float power);

  int AddScore(int points);  // the stage's share of points, added to score; returns it
  void SetTint(const vq::sColorF& tint);
  void StartLevelUp();

  void AddPopup(const vq::vec2& pos, int kind, int value, int bonus);
  void AddScorePopup(const vq::vec2& pos, int colourType);
  void AddMissPopup(const vq::vec2& pos, int streak);
  void AddStompBonus(const vq::vec2& pos, int streak);
  void AddSleepPopup(const vq::vec2& pos, int streak);

  void Draw(vq::iLayer* layer);        // score, stage and LEVEL UP: one op at draw order 110
  void DrawPopups(vq::iLayer* layer);  // every live pop-up: one op at draw order 10

  int InsertBestScore();  // the row 0..2 the score took, or 3 for none
  const char* GetName(int row) const;
  void SetName(int row, const std::string& name);
  // The table from the first `count` bytes of a file's image (rows that do not fit keep what they
  // hold; returns the rows taken), and to an image of at most 50 bytes (returns its length).
  int ReadBestScores(const vq::u8* bytes, int count);
  int WriteBestScores(vq::u8* bytes) const;

  vq::iFont* miniFont = nullptr;
  vq::iFont* font = nullptr;
  vq::i32 score = 0;
  vq::i32 shownScore = 0;
  float countAcc = 0.0f;
  float multiplier = 1.0f;
  std::string bestNames[kBestRows];
  vq::i32 bestScores[kBestRows] = {};
  float pulse = 0.0f;
  vq::i32 stage = 0;
  vq::sColorF tint;
  sPopup popups[kPopups];
  float levelUpTimer = 0.0f;

 private:
  cHud(const cHud&) = delete;
  cHud& operator=(const cHud&) = delete;
};
