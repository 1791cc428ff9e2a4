#include "player.h"

#include <algorithm>
#include <cmath>

namespace vqtest {

namespace {

constexpr int kVkBack = 0x08, kVkReturn = 0x0D, kVkSpace = 0x20;
constexpr int kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27;
constexpr int kVkNumpad0 = 0x60, kVkShift = 0x10, kVkF5 = 0x74;
constexpr int kArrow[3] = {kVkLeft, kVkRight, kVkUp};

// Horizontal distance from `from` to `to` the short way round the wrapping field.
float WrapDx(float from, float to) {
  float dx = to - from;
  if (dx > 320.0f) dx -= 640.0f;
  if (dx < -320.0f) dx += 640.0f;
  return dx;
}

}  // namespace

void RandomPlayer::Press(int vk) {
  GameRun::Key(vk, true);
  GameRun::Key(vk, false);
  ++keyPresses;
}

void RandomPlayer::AnyKey() {
  switch (Between(0, 4)) {
    case 0:
      Press(kVkSpace);
      break;
    case 1:
      Press('A' + Between(0, 25));
      break;
    case 2:
      Press(kVkF5);
      break;
    case 3:
      GameRun::Key(kVkShift, true);
      GameRun::Key(kVkShift, false);
      Press(kVkReturn);
      break;
    default:
      GameRun::Click(Between(0, 639), Between(0, 479));
      ++clicks;
      break;
  }
}

void RandomPlayer::Hold(int slot, bool down) {
  if (held[slot] == down) return;
  held[slot] = down;
  GameRun::Key(kArrow[slot], down);
  if (down) ++keyPresses;
}

void RandomPlayer::ReleaseAll() {
  for (int slot = 0; slot < 3; ++slot) Hold(slot, false);
}

void RandomPlayer::Act(GameRun& run) {
  if (!run.Playing()) {
    if (Chance(0.02)) AnyKey();  // dropped while loading
    return;
  }
  cGame& game = run.Game();
  if (game.mode != lastMode) {
    ReleaseAll();
    lastMode = game.mode;
    nameLength = Between(0, 14);
    typed = 0;
    if (towardGameOver && game.mode == MODE_PLAY) game.SetStage(Between(9, 12));
    decideIn = 0;
  }
  if (pausesPerMinute > 0 && Chance(pausesPerMinute / 3600.0)) {
    ReleaseAll();  // the game lets go of the hero's keys; the player takes its fingers off too
    run.Pause(std::uniform_real_distribution<double>(0.05, 3.0)(rng));
    return;
  }
  switch (game.mode) {
    case MODE_LOGO:
      if (Chance(1.0 / 200)) AnyKey();
      break;
    case MODE_TITLE:
      if (game.titlePhase == FADE_SHOWN ? Chance(1.0 / 45) : Chance(1.0 / 150)) AnyKey();
      break;
    case MODE_PLAY:
      Play(run);
      break;
    case MODE_GAME_OVER:
      GameOver(run);
      break;
  }
}

void RandomPlayer::Play(GameRun& run) {
  cGame& game = run.Game();
  const cHero& hero = game.hero;
  cPillField& field = game.pillField;
  const float walk = cHero::WalkSpeed(game.power);
  if (towardGameOver && game.powerTarget < 0.4f && !hero.asleep)
    game.powerTarget = std::uniform_real_distribution<float>(0.4f, 1.0f)(rng);

  // A new choice now and then, and at once when the item aimed at is gone.
  if (--decideIn <= 0 || (targetSlot >= 0 && field.items[targetSlot].state != PILL_ALIVE)) {
    decideIn = Between(8, 20);
    targetSlot = -1;
    wanderDir = Between(-1, 1);
    if (!Chance(0.05)) {
      // The top of a jump from the ground (the wings mostly slow the fall), and how high an item may
      // sit and still be touched from there.
      const float jump = cHero::JumpSpeed(game.power);
      const float peak = 20.0f + jump * jump / 400.0f;
      const float reach = peak + 19.0f + 8.0f;
      // A born skull first, when skulls are wanted (the lowest near ones are best: a skull attacks a
      // hero who comes within 100 pixels of it); otherwise the power pills.
      for (int pass = seekSkulls && field.skullLimit > 0 ? 0 : 1; pass < 2 && targetSlot < 0; ++pass) {
        float best = 1e9f;
        for (int i = 0; i < cPillField::kSlots; ++i) {
          const cPill& item = field.items[i];
          if (item.state != PILL_ALIVE) continue;
          if (pass == 0 && !(item.kind == PILL_SKULL && item.birthDelay <= 0.0f && item.position.y < peak + 90.0f))
            continue;
          if (pass == 1 && item.kind != PILL_POWER) continue;
          const float seconds = std::fabs(WrapDx(hero.position.x, item.position.x)) / walk +
                                std::fabs(item.position.y - hero.position.y) / 200.0f +
                                (pass == 1 && item.position.y > reach ? 100.0f : 0.0f);
          if (seconds < best) {
            best = seconds;
            targetSlot = i;
          }
        }
      }
    }
  }

  const cPill* target = targetSlot >= 0 && field.items[targetSlot].state == PILL_ALIVE ? &field.items[targetSlot] : nullptr;
  int dir = wanderDir;
  bool up = held[2] ? !Chance(0.05) : Chance(0.01);
  if (target) {
    const float dx = WrapDx(hero.position.x, target->position.x);
    const float dy = target->position.y - hero.position.y;
    dir = dx > 6.0f ? 1 : dx < -6.0f ? -1 : 0;
    // Up into it from below: take off when nearly under it, and keep the wings going while it is
    // still above. A skull on the attack comes down by itself: wait for it on the ground, where its
    // touch is a hit and never a stomp.
    if (target->kind == PILL_SKULL && target->attacking) up = false;
    else up = hero.inAir ? dy > -10.0f : dy > 20.0f && std::fabs(dx) < 20.0f + 0.4f * walk;
  }
  Hold(0, dir < 0);
  Hold(1, dir > 0);

  if (up) {
    // The first press jumps; pressed again in the air it beats the wings for as long as it is held.
    if (!held[2]) Hold(2, true);
    else if (hero.inAir && !hero.flapping && hero.verticalSpeed < 0.0f) Hold(2, false);  // let go once falling
  } else if (held[2]) {
    Hold(2, false);  // released while rising: the jump is cut short
  }

  // Noise the play keys must shrug off: auto-repeats of held keys, other keys, clicks.
  for (int slot = 0; slot < 3; ++slot)
    if (held[slot] && Chance(0.05)) GameRun::Key(kArrow[slot], true, true);
  if (Chance(1.0 / 400)) AnyKey();
}

void RandomPlayer::GameOver(GameRun& run) {
  cGame& game = run.Game();
  if (game.bestPlace < 3) {
    if (!Chance(0.1)) return;
    // Up to 14 keys, so that names also run into the 10-character limit.
    if (typed++ >= nameLength) {
      Press(kVkReturn);
      ++namesTyped;
      return;
    }
    switch (Between(0, 9)) {
      case 0:
        Press(kVkBack);
        break;
      case 1:
        Press(kVkNumpad0 + Between(0, 9));
        break;
      case 2:
        Press('0' + Between(0, 9));
        break;
      case 3:
        GameRun::Click(Between(0, 639), Between(0, 479));  // no effect while a name is typed
        ++clicks;
        break;
      default:
        Press('A' + Between(0, 25));
        break;
    }
    return;
  }
  if (game.gameOverPhase == FADE_SHOWN ? Chance(1.0 / 90) : Chance(1.0 / 300)) AnyKey();
}

}  // namespace vqtest
