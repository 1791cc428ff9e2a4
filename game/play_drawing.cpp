// cGame::DrawWorld: the play field as fifteen ops of the frame's layer. The draw-order byte of each op,
// not the order of the calls, decides what covers what; every op is written every frame, empty or not.
#include "game.h"

namespace {

// One op that `cGame` opens for an object: its draw order and image, the object's vertices inside.
template <typename Draw>
void Op(vq::iLayer* layer, vq::u8 order, vq::iImage* image, Draw draw) {
  layer->order = order;
  layer->image = image;
  layer->BeginOp();
  draw();
  layer->EndOp();
}

}  // namespace

void cGame::DrawWorld(vq::iLayer* layer) {
  scenery.DrawBack(layer);  // 0 sky, 1 scanlines, 2 clouds
  Op(layer, 3, gubbImage, [&] { hero.Draw(layer); });
  Op(layer, 5, fxImage, [&] { particles.Draw(layer); });
  Op(layer, 6, lineImage, [&] { rings.Draw(layer); });
  Op(layer, 7, gubbImage, [&] { pillField.Draw(layer); });
  hud.DrawPopups(layer);  // 10
  Op(layer, 15, lineImage, [&] { toxicBubbles.Draw(layer); });
  Op(layer, 20, nullptr, [&] { toxicBubbles.DrawFlash(layer); });
  scenery.DrawFront(layer);  // 30 earth, 31 wave strip, 32 stones, 33 grass
  hud.Draw(layer);           // 110
}
