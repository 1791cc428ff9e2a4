// The publisher logo screen: its timer, skip, fade and the two ops of emblem, squares and captions.
#include "logo_screen.h"

#include <cmath>

#include "resources.h"

namespace {

constexpr float kHalfPi = 1.57079637f;
constexpr float kTwoPi = 6.28318548f;
// The squares' angles are summed in double from the single-precision pi.
constexpr double kPi = static_cast<double>(3.14159265f);
constexpr double kHalfPiD = static_cast<double>(kHalfPi);

struct sSquare {
  vq::u32 colour;
  float x, y;
};

// From black to light grey, clockwise around the emblem, each a quarter turn on from the last.
const sSquare kSquares[4] = {
    {0xFF000000u, 257.0f, 163.0f},
    {0xFF434343u, 383.0f, 163.0f},
    {0xFF8A8A8Au, 383.0f, 289.0f},
    {0xFFD4D4D4u, 257.0f, 289.0f},
};

}  // namespace

cLogoScreen::cLogoScreen()
    : logoSprite(vq::vec2(128.0f, 88.0f), vq::vec2(0.0f, 0.0f), vq::vec2(64.0f, 44.0f), 0xFFFFFFFFu),
      squareSprite(vq::vec2(13.0f, 13.0f), vq::vec2(3.0f, 90.0f), vq::vec2(6.0f, 6.0f), 0xFFFFFFFFu) {}

// Starts a showing from the beginning but leaves spin alone, so the squares carry on from their
// last angle. Without a registry both pointers stay null, and Draw then leaves out the captions.
void cLogoScreen::Init() {
  logoImage = g_resources ? g_resources->GetImage("logo") : nullptr;
  font = g_resources ? g_resources->GetFont("font") : nullptr;
  timer = 0.0f;
  skipping = false;
}

bool cLogoScreen::Update(float dt) {
  timer = timer + dt;
  // The timer goes back to 0 in the same call that returns true, so the end is reported once and a
  // further Update would begin a new showing.
  if (timer > 5.0f) {
    // Ready to be shown again.
    skipping = false;
    timer = 0.0f;
    return true;
  }
  spin += dt;
  if (spin > kTwoPi) spin -= kTwoPi;
  return false;
}

// Moves the timer to 4, where Draw starts the fade-out. The flag stops repeated keys from setting
// it back to 4 and holding the screen open; Update and Init clear it.
void cLogoScreen::Skip() {
  if (skipping) return;
  skipping = true;
  timer = 4.0f;
}

void cLogoScreen::Draw(vq::iLayer* layer) {
  float a = 1.0f;
  if (timer < 1.0f) {
    // A quarter sine in and a quarter cosine out, both meeting full opacity at 1 and 4 seconds:
    // timer 0.5 and timer 4.5 each give about 0.71.
    a = std::sin(timer * kHalfPi);
  } else if (timer > 4.0f) {
    a = std::cos((timer - 4.0f) * kHalfPi);
  }
  logoSprite.alpha = a;
  squareSprite.alpha = a;
  vq::sColor yellow(0xFFFCE702u);
  vq::sColor grey(0xFFB6B6B6u);
  vq::sColor darkBlue(0xFF021329u);
  yellow.SetAlpha(a);
  grey.SetAlpha(a);
  darkBlue.SetAlpha(a);

  layer->order = 240;
  layer->image = logoImage;
  layer->BeginOp();
  // The sprites take no layer argument and write into the open op, so they must be drawn between
  // BeginOp and EndOp.
  logoSprite.Draw(vq::vec2(320.0f, 226.0f));
  const double spinD = static_cast<double>(spin);
  const float angles[4] = {
      spin,
      static_cast<float>(spinD + kHalfPiD),
      static_cast<float>(spinD + kPi),
      static_cast<float>(spinD + kPi + kHalfPiD),
  };
  for (int i = 0; i < 4; ++i) {
    // One sprite serves all four squares, so its colour is set before each draw.
    squareSprite.colour = kSquares[i].colour;
    squareSprite.DrawRotated(vq::vec2(kSquares[i].x, kSquares[i].y), angles[i], vq::vec2::One);
  }
  layer->EndOp();

  const vq::cFont* f = static_cast<const vq::cFont*>(font);
  layer->order = 240;
  layer->primitive = vq::PRIM_TRIANGLE_LIST;
  // The glyphs come from the font's atlas, not the logo image, hence a second op.
  layer->image = f ? f->atlas : nullptr;
  layer->BeginOp();
  if (f) {
    vq::cLayer* l = static_cast<vq::cLayer*>(layer);
    const vq::vec2 shadow = vq::vec2::One * 2.0f;
    const vq::vec2 top(320.0f, 120.0f);
    const vq::vec2 bottom(320.0f, 345.0f);
    f->DrawText(l, "KELPMOOR GAMES", top + shadow, grey, vq::ALIGN_CENTER);
    f->DrawText(l, "KELPMOOR GAMES", top, yellow, vq::ALIGN_CENTER);
    f->DrawText(l, "PROUDLY PRESENTS", bottom + shadow, grey, vq::ALIGN_CENTER);
    f->DrawText(l, "PROUDLY PRESENTS", bottom, darkBlue, vq::ALIGN_CENTER);
  }
  layer->EndOp();
}
