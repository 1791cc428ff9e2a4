// The game tests' fixture.
#include "game_fixture.h"

namespace gametest {

// The base class comes first because the engine starts in its folder, and the data needs a started
// engine. A failed ASSERT skips the test body, but TearDown still runs.
void GameTest::SetUp() {
  StandInTest::SetUp();
  ASSERT_TRUE(engine.Start(folder));
  ASSERT_TRUE(vqtest::LoadGameData(engine));
  device = engine.Device();
  userFolder = engine.docs / "Marrowkin";
  game = new cGame(device);
}

void GameTest::TearDown() {
  // As the program ends: the registry and the device go first, the game after them.
  engine.Stop();
  // Still null if SetUp stopped early, which delete accepts.
  delete game;
  game = nullptr;
  StandInTest::TearDown();
}

void GameTest::StartGame() {
  game->Init();
  game->Start();
}

void GameTest::ToTitle() {
  StartGame();
  game->mode = MODE_TITLE;
  game->titleFade = 1.0f;
  game->titlePhase = FADE_SHOWN;
}

// The mode is assigned directly, not through SetMode, so nothing SetMode does on a change takes
// place here.
void GameTest::ToPlay() {
  StartGame();
  game->mode = MODE_PLAY;
}

const vq::cOp* GameTest::FrameOp(int order) const {
  for (const vq::cOp* op : FrameOps())
    if (op->order == order) return op;
  return nullptr;
}

std::vector<int> GameTest::Orders(const std::vector<const vq::cOp*>& ops) {
  std::vector<int> orders;
  for (const vq::cOp* op : ops) orders.push_back(op->order);
  return orders;
}

// The repeat flag is added to the given modifiers and does not replace them.
vq::sInputEvent GameTest::Key(int vk, bool down, bool repeat, vq::u32 modifiers) {
  vq::sInputEvent e;
  e.type = down ? vq::EVENT_KEY_DOWN : vq::EVENT_KEY_UP;
  e.code = vk;
  e.modifiers = modifiers | (repeat ? vq::MOD_REPEAT : 0u);
  return e;
}

vq::sInputEvent GameTest::Button(int button, bool down) {
  vq::sInputEvent e;
  e.type = down ? vq::EVENT_BUTTON_DOWN : vq::EVENT_BUTTON_UP;
  e.code = button;
  e.x = 320;
  e.y = 240;
  return e;
}

// The cast is unchecked and the result is dereferenced, so the name must belong to a loaded font.
const vq::iImage* GameTest::FontAtlas(const char* name) {
  return static_cast<vq::cFont*>(g_resources->GetFont(name))->atlas;
}

}  // namespace gametest
