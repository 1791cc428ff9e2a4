// The publisher logo screen that opens the game: five seconds of the emblem with four turning squares
// and two captions, fading in over the first second and out over the last; a key jumps to the last
// second once per showing. Uses the registry's "logo" image and "font" font, the sprite writers and the
// font's text writer; it draws two ops at order 240 over the play field.
#pragma once

#include "vq/vq.h"

class cLogoScreen {
 public:
  cLogoScreen();  // the two frames; spin 0

  void Init();              // takes the image and font from the registry; a new showing
  bool Update(float dt);    // true once the five seconds are over
  void Skip();              // to the last second, once per showing
  void Draw(vq::iLayer* layer);

  vq::iImage* logoImage = nullptr;  // "logo"
  vq::iFont* font = nullptr;        // "font", 25 pixels
  vq::sSprite logoSprite;
  vq::sSprite squareSprite;
  float spin = 0.0f;      // turn of the squares, radians, 0 to 2 pi
  float timer = 0.0f;     // seconds since the showing began, 0 to 5
  bool skipping = false;  // a key has already shortened this showing
};
