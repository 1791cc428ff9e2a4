// cPillField: loading and resetting, the spawn clock and the placing of new items, the frame update
// with a skull's birth and the end of its attack, the contact walk, the skulls' chase and the drawing.
//
// Uses: cPill; cHero::Overlaps and cHero::TryStomp; cHud::AddScorePopup; cParticles::SpawnBurst and
// SpawnWarningMark; cRingPool::Spawn; the registry's sounds; vq::RandomRange; WorldToScreen (world.h).
//
// Index of this file:
// [SECTION] The spawn clock and placing
// [SECTION] The frame
// [SECTION] The contact walk
#include "pill_field.h"

#include <cmath>

#include "hero.h"
#include "hud.h"
#include "particles.h"
#include "resources.h"
#include "rings.h"
#include "world.h"

namespace {

constexpr vq::u32 kBlack = 0xFF000000u;
constexpr vq::u32 kSleepPurple = 0xFF690C7Au;

// Left edge -1, right edge +1; play-field x and screen x are the same.
float Pan(const vq::vec2& pos) { return (pos.x - 320.0f) / 320.0f; }

}  // namespace

void cPillField::Load(cParticles* particles_, cRingPool* rings_, cHud* hud_) {
  particles = particles_;
  rings = rings_;
  hud = hud_;
  warningSound = g_resources->GetSound("warning");
  bornSound = g_resources->GetSound("born");
  attackSound = g_resources->GetSound("attack");
  spawnClock = 0.25f;
}

void cPillField::Reset() {
  for (cPill& item : items) item.Clear();
  for (int c = 0; c < 3; ++c) {
    pillCount[c] = 0;
    pillLimit[c] = 0;
  }
  skullCount = 0;
  skullLimit = 0;
  sleepCount = 0;
  sleepLimit = 0;
  heroPosition = vq::vec2(1000.0f, 1000.0f);
  // The clock runs on from game to game; only a backlog of whole beats is dropped.
  while (spawnClock >= 1.0f) spawnClock -= 1.0f;
  spawnBeat = false;
}

// [SECTION] The spawn clock and placing

void cPillField::TickSpawnClock(float dt) {
  spawnBeat = false;
  spawnClock += 2.0f * dt;
  // One beat per call: a long frame leaves a backlog that the next ticks pay off one by one.
  if (spawnClock >= 1.0f) {
    spawnBeat = true;
    spawnClock -= 1.0f;
  }
}

int cPillField::FindFree() const {
  int i = 0;
  while (i < kSlots && items[i].state != PILL_FREE) ++i;
  return i;
}

bool cPillField::IsNearItem(const cPill& item, const vq::vec2& spot) const {
  const float dx = item.position.x - spot.x;
  const float dy = item.position.y - spot.y;
  const float sum = dx * dx + dy * dy;
  return sum < 600.0f;
}

bool cPillField::IsCrowded(const vq::vec2& spot) const {
  for (const cPill& item : items) {
    if (item.state != PILL_FREE && IsNearItem(item, spot)) return true;
  }
  return (heroPosition - spot).Length() < 40.0f;
}

// Up to 100 candidates, each drawing its x and then its height; the 100th is taken even when crowded.
template <typename Height>
vq::vec2 cPillField::FindSpot(Height height) const {
  vq::vec2 spot;
  for (int tries = 0; tries < 100; ++tries) {
    const float x = vq::RandomRange(20.0f, 620.0f);
    const float y = height();
    spot = vq::vec2(x, y);
    if (!IsCrowded(spot)) break;
  }
  return spot;
}

void cPillField::SpawnPowerPill(int c) {
  const vq::vec2 spot = FindSpot([c] { return vq::RandomRange(0.0f, 50.0f) + 50.0f + 130.0f * static_cast<float>(c); });
  const int slot = FindFree();
  if (slot < kSlots) {
    items[slot].InitPowerPill(spot, c);
    particles->SpawnBurst(WorldToScreen(spot), kBlack);
    pillCount[c] += 1;
  }
  bornSound->Play();
  bornSound->SetPan(Pan(spot));
}

void cPillField::SpawnSkull() {
  // More often high: the square root pushes the draws toward 1.
  const vq::vec2 spot = FindSpot([] { return 300.0f * std::sqrt(vq::RandomRange(0.0f, 1.0f)) + 50.0f; });
  const int slot = FindFree();
  if (slot < kSlots) {
    items[slot].InitSkull(spot);
    particles->SpawnWarningMark(WorldToScreen(spot));  // shows through the birth delay
    warningSound->Play();
    warningSound->SetPan(Pan(spot));
    skullCount += 1;
  }
}

void cPillField::SpawnSleepPill() {
  const vq::vec2 spot = FindSpot([] { return 200.0f * std::sqrt(vq::RandomRange(0.0f, 1.0f)) + 150.0f; });
  const int slot = FindFree();
  if (slot < kSlots) {
    items[slot].InitSleepPill(spot);
    particles->SpawnBurst(WorldToScreen(spot), kSleepPurple);
    sleepCount += 1;
  }
  bornSound->Play();
  bornSound->SetPan(Pan(spot));
}

// [SECTION] The frame

void cPillField::Update(float dt) {
  // A beat adds at most one item of each group; each placement sees those placed before it.
  if (spawnBeat) {
    for (int c = 0; c < 3; ++c) {
      if (pillCount[c] < pillLimit[c]) SpawnPowerPill(c);
    }
    if (skullCount < skullLimit) SpawnSkull();
    if (sleepCount < sleepLimit) SpawnSleepPill();
  }

  for (cPill& item : items) {
    if (item.state == PILL_FREE) continue;
    if (item.kind == PILL_SKULL && item.birthDelay > 0.0f) {
      item.Update(dt);
      if (item.birthDelay <= 0.0f) {
        particles->SpawnBurst(WorldToScreen(item.position), kBlack);
        bornSound->Play();
      }
    } else if (item.kind == PILL_SKULL) {
      item.Update(dt);
      // The attack is over: a black ring closes in on the skull.
      if (item.attacking && !item.UpdateAttack(dt)) rings->Spawn(WorldToScreen(item.position), kBlack, 30.0f, -5.0f);
    } else {
      item.Update(dt);
    }
  }
}

void cPillField::TrackHero(const vq::vec2& heroPos) {
  for (cPill& item : items) {
    if (item.state == PILL_FREE) continue;
    if (item.kind == PILL_SKULL && item.birthDelay <= 0.0f) {
      if (item.attacking) {
        item.target = heroPos;
      } else if ((heroPos - item.position).Length() < 100.0f) {
        // Also a skull killed in this frame's walk: it is never moved, and it is gone before its
        // attack could end.
        item.attackTimer = 3.0f;
        item.attacking = true;
        item.target = heroPos;
        rings->Spawn(WorldToScreen(item.position), kBlack, 30.0f, 5.0f);
      }
    } else if (item.kind == PILL_POWER) {
      item.target = heroPos;  // the eyes follow the hero
    }
  }
}

// [SECTION] The contact walk

int cPillField::CollideHero(cHero& hero, int start, cPill** item) {
  *item = nullptr;
  heroPosition = hero.position;
  if (start >= kSlots) return start + 1;

  for (int i = start; i < kSlots; ++i) {
    cPill& it = items[i];
    if (it.state == PILL_FREE || it.state == PILL_VANISHING) continue;
    const vq::vec2 p = WorldToScreen(it.position);
    if (!hero.Overlaps(it.position, it.GetRadius())) continue;
    switch (it.kind) {
      case PILL_POWER:
        pillCount[it.colourType] -= 1;
        hud->AddScorePopup(p, it.colourType);
        *item = &it;
        return i + 1;
      case PILL_SKULL:
        if (it.birthDelay > 0.0f) continue;  // not born yet: no contact
        if (hero.TryStomp(it.position)) {
          it.Kill();
          attackSound->Play();
          attackSound->SetPan(Pan(p));
          skullCount -= 1;
          continue;
        }
        skullCount -= 1;
        *item = &it;
        return i + 1;
      case PILL_SLEEP:
        sleepCount -= 1;
        *item = &it;
        return i + 1;
    }
  }
  return kSlots + 1;
}

void cPillField::Draw(vq::iLayer* layer) {
  for (cPill& item : items) {
    if (item.state != PILL_FREE) item.Draw(layer);
  }
}
