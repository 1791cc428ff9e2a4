// cPillField: the items on the play field. 120 cPill slots, the live count of each kind against the
// limits the stage allows, the spawn clock that places new items twice a second at uncrowded spots,
// a skull's birth and its attack on the hero, the contact walk with the hero one item at a time, and
// the drawing of every item.
//
// Owns its items. Uses (not owned): the particles (bursts, warning marks), the shock rings, the score
// display (a power pill's points), the hero's contact tests, and the registry's sounds "warning",
// "born" and "attack"; the random generator for every spot.
#pragma once

#include "pill.h"
#include "vq/vq.h"

class cHero;
class cHud;
class cParticles;
class cRingPool;

// No constructor: Load and Reset give every field its value before use.
class cPillField {
 public:
  static constexpr int kSlots = 120;

  void Load(cParticles* particles, cRingPool* rings, cHud* hud);
  void Reset();  // a new game: no items, no limits; the spawn clock runs on
  void TickSpawnClock(float dt);
  void Update(float dt);
  // One step of the contact walk: the next item from `start` on that touches the hero, through `item`
  // (null when none), and the index to go on from; 120 or more when the walk is over. A power pill's
  // points are given here and a stomped skull is settled here, never reported.
  int CollideHero(cHero& hero, int start, cPill** item);
  void TrackHero(const vq::vec2& heroPos);
  void Draw(vq::iLayer* layer);  // into the open op (order 7, image "gubb"), later slots on top

  cPill items[kSlots];
  vq::i32 pillCount[3];  // power pills of each colour type placed and not yet touched
  vq::i32 pillLimit[3];  // written by the stage
  vq::i32 skullCount;
  vq::i32 skullLimit;
  vq::i32 sleepCount;
  vq::i32 sleepLimit;
  vq::vec2 heroPosition;  // as seen by the last contact walk
  cRingPool* rings;
  cParticles* particles;
  cHud* hud;
  vq::iSound* warningSound;  // a skull is placed
  vq::iSound* bornSound;     // a pill is placed, a skull is born
  vq::iSound* attackSound;   // a skull is stomped
  float spawnClock;          // a spawn beat each time it reaches 1
  bool spawnBeat;            // a beat fell in this frame's tick

 private:
  int FindFree() const;  // the first free slot, kSlots when none
  bool IsCrowded(const vq::vec2& spot) const;
  bool IsNearItem(const cPill& item, const vq::vec2& spot) const;
  template <typename Height>
  vq::vec2 FindSpot(Height height) const;
  void SpawnPowerPill(int colourType);
  void SpawnSkull();
  void SpawnSleepPill();
};
