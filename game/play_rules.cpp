// cGame's rules of play: the stage table and its advance, one play frame (power, trip, every play object,
// the music and its beats, the contact walk between the hero and the items) and the play keys.
#include "game.h"

#include "world.h"

namespace {

constexpr vq::i32 kVkEscape = 0x1B;
constexpr vq::i32 kVkLeft = 0x25;
constexpr vq::i32 kVkUp = 0x26;
constexpr vq::i32 kVkRight = 0x27;

bool HeroKeyOf(vq::i32 code, eHeroKey* key) {
  switch (code) {
    case kVkLeft: *key = HERO_KEY_LEFT; return true;
    case kVkRight: *key = HERO_KEY_RIGHT; return true;
    case kVkUp: *key = HERO_KEY_JUMP; return true;
    default: return false;
  }
}

}  // namespace

void cGame::InitStages() {
  // Exact as tuned, also where an entry breaks the trend (stage 3 needs no score, stage 4 pays 5.0,
  // stage 11 has fewer pills than stage 10, the last stage lifts every limit to 20).
  static const sStage kTable[kStages] = {
      {0, 0, {10, 0, 0}, 1.0f, 0.0f, 0.0f},
      {0, 0, {10, 7, 0}, 1.0f, 0.0f, 0.0f},
      {0, 0, {10, 7, 5}, 1.0f, 30.0f, 1000.0f},
      {0, 3, {10, 7, 5}, 1.3f, 60.0f, 0.0f},
      {1, 3, {10, 7, 5}, 5.0f, 90.0f, 5000.0f},
      {2, 1, {10, 10, 10}, 1.5f, 120.0f, 6000.0f},
      {3, 3, {10, 10, 10}, 2.0f, 160.0f, 8000.0f},
      {4, 4, {10, 7, 5}, 2.3f, 190.0f, 9000.0f},
      {5, 5, {10, 7, 5}, 2.5f, 220.0f, 10000.0f},
      {6, 6, {10, 10, 10}, 3.0f, 260.0f, 12000.0f},
      {7, 7, {10, 7, 5}, 4.0f, 290.0f, 14000.0f},
      {8, 8, {7, 5, 0}, 5.0f, 320.0f, 18000.0f},
      {20, 20, {20, 20, 20}, 10.0f, 0.0f, 0.0f},
  };
  for (int i = 0; i < kStages; ++i) stages[i] = kTable[i];
}

void cGame::SetStage(int s) {
  if (s < 0 || s >= kStages) return;
  const sStage& e = stages[s];
  for (int c = 0; c < 3; ++c) pillField.pillLimit[c] = e.pillLimit[c];
  pillField.skullLimit = e.skullLimit;
  pillField.sleepLimit = e.sleepLimit;
  stage = s;
  hud.stage = s;
  hud.multiplier = e.multiplier;
}

void cGame::CheckStageAdvance() {
  if (stage >= kStages - 1) return;  // the last stage lasts until the game ends
  const sStage& e = stages[stage];
  bool advance;
  if (stage == 0) advance = power >= 0.5f;
  else if (stage == 1) advance = power >= 0.95f;
  else advance = (float)hud.score >= e.scoreNeeded && trip >= e.tripNeeded;
  if (!advance) return;
  SetStage(stage + 1);
  hud.StartLevelUp();
}

void cGame::UpdatePlay(float dt) {
  CheckStageAdvance();

  const float decay = hero.asleep ? 0.3f : 0.01f;
  if (power < powerTarget) {
    power += 0.1f * dt;
    if (power > powerTarget) power = powerTarget;
  } else {
    power -= decay * dt;
    if (power < 0.0f) power = 0.0f;
    powerTarget = power;
  }
  trip += dt * power;

  pillField.Update(dt);
  hero.Update(dt, power);
  for (cMusicTrack& t : tracks) t.Update(power);

  float spectrum[512];
  if (tracks[2].GetFFT(spectrum)) {
    beatDetector.Update(dt, spectrum);
    if (beatDetector.beat == 1.0f) scenery.OnBeat(beatDetector.smooth);
  }

  scenery.Update(dt, power);
  toxicBubbles.Update(dt);
  particles.Update(dt);
  rings.Update(dt);

  // The contact walk: every item touching the hero, in slot order, each at most once.
  int i = 0;
  do {
    cPill* item = nullptr;
    i = pillField.CollideHero(hero, i, &item);
    if (!item) continue;
    const vq::vec2 p = WorldToScreen(item->position);
    switch (item->kind) {
      case PILL_POWER: {
        if (!hero.asleep) powerTarget += item->effect;
        particles.SpawnStars(p);
        vq::iSound* sound = pillSounds[item->colourType];
        sound->Play();
        sound->SetPan((p.x - 320.0f) / 320.0f);
        break;
      }
      case PILL_SKULL:
        toxic += item->effect;
        if (toxic > 1.0f) toxic = 1.0f;
        if (toxic >= 1.0f) {
          // Only the hit that ended the game enters game over: a second one in the same walk would put
          // this game's score into the best-score table twice.
          if (mode != MODE_GAME_OVER) SetMode(MODE_GAME_OVER);
          toxicBubbles.Trigger(1.0f);
        } else {
          toxicBubbles.Trigger(toxic * 0.5f);
        }
        toxicSound->Play();
        break;
      case PILL_SLEEP:
        hero.EatSleepPill();
        break;
    }
    if (powerTarget > 1.0f) powerTarget = 1.0f;
    item->Kill();
  } while (i < cPillField::kSlots);

  pillField.TrackHero(hero.position);
  hud.SetTint(*scenery.GetTint());
  hud.Update(dt, power);
}

void cGame::OnInputPlay(const vq::sInputEvent* event) {
  eHeroKey key;
  if (event->type == vq::EVENT_KEY_DOWN && !(event->modifiers & vq::MOD_REPEAT)) {
    if (event->code == kVkEscape) {
      if (!quitting) quitting = true;
    } else if (HeroKeyOf(event->code, &key)) {
      hero.OnKeyDown(key);
    }
  } else if (event->type == vq::EVENT_KEY_UP) {
    if (HeroKeyOf(event->code, &key)) hero.OnKeyUp(key);
  }
}
