// A whole engine run through the real stand-ins, headless: start-up, the registry loading the 30 data
// files one per frame, a frame with a sprite, a quad and a text, a sound, presenting, quitting and the
// shut-down, with the log checked line by line. Once from the generated data files, once from a folder
// where none exists, which must still leave an object behind every name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "d3d8/testing.h"
#include "resources.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "vq/vq.h"

namespace {

namespace fs = std::filesystem;

constexpr vq::u32 kSky = 0xFF3366CCu;
constexpr vq::u32 kRed = 0xFFFF0000u;

// Loads one record per frame; once all are in, draws one frame and ends the loop at the next update.
struct RunListener : vq::iDeviceListener {
  vq::iDevice* device = nullptr;
  cResourceManager* resources = nullptr;
  int frames = 0;

  bool Update(float) override {
    if (resources->GetLoadedCount() < resources->GetCount()) {
      resources->LoadNext();
      return false;
    }
    if (frames == 1) return true;
    vq::iSound* jump = resources->GetSound("jump");
    jump->Play();
    jump->SetPan((600.0f - 320.0f) / 320.0f);
    return false;
  }

  void Render() override {
    if (resources->GetLoadedCount() < resources->GetCount()) return;
    ++frames;
    device->Clear(kSky);
    if (!device->BeginScene()) return;
    vq::iLayer* layer = device->BeginLayer();

    layer->order = 10;
    layer->image = resources->GetImage("gubb");
    layer->BeginOp();
    vq::sSprite(vq::vec2(22, 22), vq::vec2(0, 0), vq::vec2(11, 11), 0xFFFFFFFFu).Draw(vq::vec2(100, 100));
    layer->EndOp();

    layer->order = 20;
    layer->image = nullptr;
    layer->BeginOp();
    static_cast<vq::cLayer*>(layer)->AddRect(vq::rect(10, 10, 20, 20), kRed, vq::rect::Unit);
    layer->EndOp();

    vq::cFont* font = static_cast<vq::cFont*>(resources->GetFont("font"));
    layer->order = 30;
    layer->image = font->atlas;
    layer->BeginOp();
    font->DrawText(static_cast<vq::cLayer*>(layer), "MARROWKIN", vq::vec2(320, 300), 0xFFFFFFFFu, vq::ALIGN_CENTER);
    layer->EndOp();

    device->EndLayer();
    device->EndScene();
  }
};

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

struct EngineRunTest : vqtest::StandInTest {
  // Runs the engine in `dataFolder` and returns the log's lines.
  std::vector<std::string> Run(const fs::path& dataFolder, bool expectText) {
    fs::current_path(dataFolder);
    vqtest::HeadlessEngine engine;
    EXPECT_TRUE(engine.Make(folder));
    vq::iDevice* device = engine.Device();
    if (!device) return {};
    g_resources = CreateResources(device);
    engine.AtStop([] {
      delete g_resources;
      g_resources = nullptr;
    });
    RunListener listener;
    listener.device = device;
    listener.resources = g_resources;
    device->SetListener(&listener);

    EXPECT_TRUE(device->Init());
    EXPECT_TRUE(device->Start());
    EXPECT_EQ(listener.frames, 1);
    EXPECT_EQ(g_resources->GetLoadedCount(), 30);
    for (const char* name : {"logo", "gubb", "title"}) EXPECT_NE(g_resources->GetImage(name), nullptr) << name;
    for (const char* name : {"step1", "attack"}) EXPECT_NE(g_resources->GetSound(name), nullptr) << name;
    for (const char* name : {"tex1", "tex3"}) EXPECT_NE(g_resources->GetMusic(name), nullptr) << name;
    for (const char* name : {"font", "mini"}) EXPECT_NE(g_resources->GetFont(name), nullptr) << name;

    const plat::d3d8test::Frame frame = plat::d3d8test::LastPresented();
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 480);
    if (frame.width == 640 && frame.height == 480) {
      EXPECT_EQ(frame.At(15, 15), kRed);
      EXPECT_EQ(frame.At(600, 20), kSky);
      int textPixels = 0;  // the title text's row, away from everything else
      for (int x = 200; x < 440; ++x)
        for (int y = 280; y < 305; ++y) textPixels += frame.At(x, y) != kSky;
      if (expectText) EXPECT_GT(textPixels, 100);
      else EXPECT_EQ(textPixels, 0);
    }

    engine.Stop();
    return Lines(engine.LogPath());
  }
};

TEST_F(EngineRunTest, RunsFromTheDataFilesAndLogsOnlyTheStartAndTheEnd) {
  const fs::path data = VQ_GAME_DATA_DIR;
  ASSERT_TRUE(fs::exists(data / "gfx" / "gubb.png")) << "the build makes the data files first";
  const std::vector<std::string> log = Run(data, true);
  ASSERT_GE(log.size(), 12u);
  EXPECT_EQ(log[0], "vqDevice started..");
  EXPECT_EQ(log[1], "");
  EXPECT_TRUE(StartsWith(log[2], "\tDate: "));
  EXPECT_EQ(log[3], "\tApplication: Marrowkin");
  EXPECT_TRUE(StartsWith(log[4], "\tOS: Linux "));
  EXPECT_TRUE(StartsWith(log[5], "\tMemory: "));
  EXPECT_EQ(log[6], "");
  EXPECT_TRUE(StartsWith(log[7], "\tVendor: "));
  EXPECT_TRUE(StartsWith(log[8], "\tDriver: "));
  EXPECT_TRUE(StartsWith(log[9], "\tVersion: "));
  EXPECT_EQ(log[10], "");
  EXPECT_TRUE(StartsWith(log[11], "\tMode: 640 x 480 x "));
  // Nothing failed: after the mode line and its blank line, only the closing line.
  ASSERT_EQ(log.size(), 15u);
  EXPECT_EQ(log[12], "");
  EXPECT_EQ(log[13], "");
  EXPECT_EQ(log[14], "The End...");
}

TEST_F(EngineRunTest, MissingDataFilesStillLeaveAnObjectBehindEveryName) {
  const fs::path empty = folder / "empty";
  fs::create_directories(empty);
  const std::vector<std::string> log = Run(empty, false);
  int images = 0, fonts = 0;
  for (const std::string& line : log) {
    images += line == "'LoadImageFromFile' failed.";
    fonts += line == "'CreateTTFFromFile' failed.";
  }
  EXPECT_EQ(images, 10);  // sounds and music fail silently
  EXPECT_EQ(fonts, 2);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "The End...");
}

}  // namespace
