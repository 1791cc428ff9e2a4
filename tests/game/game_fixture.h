// The game tests' fixture: fresh stand-ins, a headless engine with the registry holding the 30
// generated data files, and a cGame on it. Helpers make input events and read the last frame's ops.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "game.h"
#include "support/fixture.h"
#include "support/game_data.h"
#include "vq/vq.h"

namespace gametest {

class GameTest : public vqtest::StandInTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Init, then Start: the game as the state machine hands it its first frame.
  void StartGame();
  // Init, Start, and the title shown, fully faded in.
  void ToTitle();
  // Init, Start and straight into play with a fresh game.
  void ToPlay();

  // The ops of the last Render, in draw order.
  std::vector<const vq::cOp*> FrameOps() const { return vqtest::Ops(engine.Layer()); }
  const vq::cOp* FrameOp(int order) const;  // the first op of that draw order, or null
  static std::vector<int> Orders(const std::vector<const vq::cOp*>& ops);
  static int VertexCount(const vq::cOp* op) { return op ? (int)(op->vertexEnd - op->vertexBegin) : -1; }

  static vq::sInputEvent Key(int vk, bool down = true, bool repeat = false, vq::u32 modifiers = 0);
  static vq::sInputEvent Button(int button, bool down = true);
  void Input(const vq::sInputEvent& e) { game->OnInput(&e); }
  void Press(int vk, bool repeat = false) { Input(Key(vk, true, repeat)); }

  static vq::iImage* Image(const char* name) { return g_resources->GetImage(name); }
  static const vq::iImage* FontAtlas(const char* name);

  vqtest::HeadlessEngine engine;
  std::filesystem::path userFolder;  // the log and hs.dat
  vq::iDevice* device = nullptr;
  cGame* game = nullptr;
};

}  // namespace gametest
