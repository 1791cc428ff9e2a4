// The resource registry against a recording device: registrations, one load per call, lookups and
// the release order.
#include "resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Collects one line per load and release, in call order, from the recording device and the fake
// resources it makes. The tests fill a cResourceManager, step it with LoadNext and read the
// journal to see what was loaded or released and when. It is global because the fakes hold no
// pointer back to the device, and one list for all types lets a test check the order between them.
std::vector<std::string> g_journal;

// Its name is the path given to the loader, not the name in the registry, so a test can tell which
// file is behind a lookup.
struct FakeImage : vq::iImage {
  std::string name;
  explicit FakeImage(std::string n) : name(std::move(n)) {}
  // The journal line is written first because name dies with the object. Deleting itself means a
  // fake must come from new and be released exactly once.
  void Release() override { g_journal.push_back("release image " + name); delete this; }
  vq::u32* Lock() override { return nullptr; }
  void Unlock() override {}
};
struct FakeMusic : vq::iMusic {
  std::string name;
  explicit FakeMusic(std::string n) : name(std::move(n)) {}
  void Release() override { g_journal.push_back("release music " + name); delete this; }
  // Reports that no spectrum was read and leaves the caller's buffer untouched.
  bool GetFFT(float*) override { return false; }
  void SetVolume(float) override {}
  void Play() override {}
  void Pause() override {}
  void Stop() override {}
};
struct FakeSound : vq::iSound {
  std::string name;
  explicit FakeSound(std::string n) : name(std::move(n)) {}
  void Release() override { g_journal.push_back("release sound " + name); delete this; }
  void SetLoop(bool) override {}
  void SetVolume(float) override {}
  void SetPitch(float) override {}
  void SetPan(float) override {}
  void Play() override {}
  void Stop() override {}
};
struct FakeFont : vq::iFont {
  std::string name;
  explicit FakeFont(std::string n) : name(std::move(n)) {}
  void Release() override { g_journal.push_back("release font " + name); delete this; }
};

// Records every factory call; everything else is unused by the registry.
struct RecordingDevice : vq::iDevice {
  // Holds the characters of the latest font load; each CreateTTFFromFile call overwrites it, so a
  // test must look before it loads the next font.
  std::string fontChars;
  int fontPixelSize = 0;

  bool Init() override { return true; }
  bool Start() override { return true; }
  vq::iTimer* GetTimer() override { return nullptr; }
  void SetListener(vq::iDeviceListener*) override {}
  vq::iDeviceListener* GetListener() override { return nullptr; }
  const vq::sInputState* GetInput() override { return nullptr; }
  void WarpCursor(const vq::vec2*) override {}
  void Clear(vq::sColor) override {}
  bool BeginScene() override { return true; }
  vq::iLayer* BeginLayer() override { return nullptr; }
  void EndLayer() override {}
  void EndScene() override {}
  // Each loader that makes a fake writes its own prefix and the path, so the journal shows which
  // factory method the registry chose as well as the file.
  vq::iImage* LoadImageFromFile(const char* path) override {
    g_journal.push_back(std::string("image ") + path);
    return new FakeImage(path);
  }
  vq::iImage* CreateImage(int, int) override { return nullptr; }
  vq::iFont* CreateTTFFromFile(const char* path, int pixelSize, const vq::u8* chars, vq::u8 count) override {
    g_journal.push_back(std::string("font ") + path);
    // The length is passed explicitly, so the copy does not depend on a terminating zero in chars.
    fontChars.assign(reinterpret_cast<const char*>(chars), count);
    fontPixelSize = pixelSize;
    return new FakeFont(path);
  }
  vq::iShader* CreateShader(vq::eBlendOp, vq::eBlendFactor, vq::eBlendFactor, vq::eTextureAddress, vq::eTextureOp,
                            vq::eTextureOp) override {
    return nullptr;
  }
  vq::iMusic* LoadStream(const char* path) override {
    g_journal.push_back(std::string("stream ") + path);
    return new FakeMusic(path);
  }
  // Returns null and writes nothing, so a music record sent here instead of to LoadStream would be
  // missing from both the journal and the lookups.
  vq::iMusic* LoadModule(const char*) override { return nullptr; }
  vq::iSound* LoadSound(const char* path) override {
    g_journal.push_back(std::string("sound ") + path);
    return new FakeSound(path);
  }
  void PauseAudio() override {}
  void ResumeAudio() override {}
  void UpdateAudio() override {}
  void SetString(vq::eDeviceString, const char*) override {}
  const char* GetString(vq::eDeviceString) override { return ""; }
  void SetWString(vq::eDeviceWString, const wchar_t*) override {}
  const wchar_t* GetWString(vq::eDeviceWString) override { return L""; }
  void SetInt(vq::eDeviceInt, int) override {}
  int GetInt(vq::eDeviceInt) override { return 0; }
  void SetBool(vq::eDeviceBool, bool) override {}
  bool GetBool(vq::eDeviceBool) override { return false; }
};

struct ResourcesTest : ::testing::Test {
  RecordingDevice device;
  // The journal outlives each test, so lines left by an earlier registry's releases have to go
  // before a test counts or compares entries.
  void SetUp() override { g_journal.clear(); }
};

TEST_F(ResourcesTest, RegistersThirtyFilesInLoadOrder) {
  // The caller owns the registry that CreateResources returns, hence the delete at the end of the
  // tests that use it.
  cResourceManager* r = CreateResources(&device);
  ASSERT_EQ(r->GetCount(), 30);
  EXPECT_EQ(r->GetLoadedCount(), 0);
  EXPECT_TRUE(g_journal.empty());  // registration loads nothing

  // The three numbers matter for fonts alone; the zeros in the other rows fill the columns and are
  // not compared.
  struct Row { eResourceType type; const char* name; const char* path; int pixelSize, first, last; };
  // The row order is the load order. The next test leans on it: "logo" must come first and "gubb"
  // second for its step by step lookups.
  const Row rows[30] = {
      {RESOURCE_IMAGE, "logo", "gfx/logokmw.png", 0, 0, 0},
      {RESOURCE_IMAGE, "gubb", "gfx/gubb.png", 0, 0, 0},
      {RESOURCE_IMAGE, "clouds", "gfx/clouds.png", 0, 0, 0},
      {RESOURCE_IMAGE, "line", "gfx/line.png", 0, 0, 0},
      {RESOURCE_IMAGE, "line2", "gfx/line2.png", 0, 0, 0},
      {RESOURCE_IMAGE, "fx", "gfx/fx.png", 0, 0, 0},
      {RESOURCE_IMAGE, "grass", "gfx/grass.png", 0, 0, 0},
      {RESOURCE_IMAGE, "stone", "gfx/stone.png", 0, 0, 0},
      {RESOURCE_IMAGE, "spire", "gfx/logogame_bg.png", 0, 0, 0},
      {RESOURCE_IMAGE, "title", "gfx/logogame_name.png", 0, 0, 0},
      {RESOURCE_SOUND, "step1", "sfx/step1.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "step2", "sfx/step2.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "wing1", "sfx/wing1.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "wing2", "sfx/wing2.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "jump", "sfx/jump.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "land", "sfx/land.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "sleep", "sfx/sleep.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "awake", "sfx/awake.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "p1", "sfx/p1.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "p2", "sfx/p2.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "p3", "sfx/p3.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "toxic", "sfx/toxic.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "warning", "sfx/warning.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "born", "sfx/born.ogg", 0, 0, 0},
      {RESOURCE_SOUND, "attack", "sfx/attack.ogg", 0, 0, 0},
      {RESOURCE_MUSIC, "tex1", "sfx/tex1.ogg", 0, 0, 0},
      {RESOURCE_MUSIC, "tex2", "sfx/tex2.ogg", 0, 0, 0},
      {RESOURCE_MUSIC, "tex3", "sfx/tex3.ogg", 0, 0, 0},
      {RESOURCE_FONT, "font", "gfx/font.ttf", 25, 33, 90},
      {RESOURCE_FONT, "mini", "gfx/mini.ttf", 15, 33, 90},
  };
  for (int i = 0; i < 30; ++i) {
    const Row& row = rows[i];
    const sResourceInfo& info = r->records[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(info.type, row.type);
    EXPECT_EQ(info.name, row.name);
    EXPECT_EQ(info.path, row.path);
    if (row.type == RESOURCE_FONT) {
      EXPECT_EQ(info.pixelSize, row.pixelSize);
      EXPECT_EQ(info.firstChar, row.first);
      EXPECT_EQ(info.lastChar, row.last);
    }
  }
  delete r;
  EXPECT_TRUE(g_journal.empty());  // deleted before loading: nothing to release
}

TEST_F(ResourcesTest, LoadsOneRecordPerCallAndLooksUpByExactName) {
  cResourceManager* r = CreateResources(&device);
  // A registered name gives null until its own record has been loaded.
  EXPECT_EQ(r->GetImage("gubb"), nullptr);
  r->LoadNext();
  EXPECT_EQ(r->GetImage("gubb"), nullptr);  // only "logo" so far
  r->LoadNext();
  ASSERT_NE(r->GetImage("gubb"), nullptr);
  // The cast holds because the recording device makes no other kind of image.
  EXPECT_EQ(static_cast<FakeImage*>(r->GetImage("gubb"))->name, "gfx/gubb.png");
  EXPECT_EQ(r->GetImage("Gubb"), nullptr);  // case-sensitive
  EXPECT_EQ(r->GetImage(nullptr), nullptr);
  EXPECT_EQ(r->GetSound("gubb"), nullptr);  // one map per type

  while (r->GetLoadedCount() < r->GetCount()) r->LoadNext();
  const size_t calls = g_journal.size();
  // Thirty records must give thirty factory calls, so none is skipped or loaded twice on the way.
  EXPECT_EQ(calls, 30u);
  r->LoadNext();  // past the end: nothing happens
  EXPECT_EQ(g_journal.size(), calls);
  EXPECT_EQ(r->GetLoadedCount(), 30);

  EXPECT_NE(r->GetSound("attack"), nullptr);
  EXPECT_NE(r->GetMusic("tex2"), nullptr);
  EXPECT_NE(r->GetFont("mini"), nullptr);
  // The first and last journal lines match the first and last registered records, which shows that
  // loading runs from the front of the table to its end.
  EXPECT_EQ(g_journal.front(), "image gfx/logokmw.png");
  EXPECT_EQ(g_journal.back(), "font gfx/mini.ttf");
  delete r;
}

TEST_F(ResourcesTest, FontRecordPassesItsCharacterRange) {
  cResourceManager r(&device);
  r.AddFont("font", "gfx/font.ttf", 25, 33, 90);
  r.AddFont("all", "gfx/all.ttf", 10, 0, 255);  // 256 characters count as 0 in 8 bits
  r.LoadNext();
  EXPECT_EQ(device.fontPixelSize, 25);
  // Both ends of the range count: 90 - 33 + 1 = 58 characters, from '!' (33) to 'Z' (90).
  ASSERT_EQ(device.fontChars.size(), 58u);
  EXPECT_EQ(device.fontChars.front(), '!');
  EXPECT_EQ(device.fontChars.back(), 'Z');
  r.LoadNext();
  EXPECT_EQ(device.fontChars.size(), 0u);
}

TEST_F(ResourcesTest, NoLoaderRecordCountsAsLoadedAndAddsNothing) {
  cResourceManager r(&device);
  r.AddResource(RESOURCE_NONE, "nothing", "x");
  // The value 7 stands for a type with no loader, beside the explicit RESOURCE_NONE.
  r.AddResource(static_cast<eResourceType>(7), "odd", "y");
  r.LoadNext();
  r.LoadNext();
  // The count has to move even when there is nothing to load, or a loop that runs until the loaded
  // count reaches the total would never end.
  EXPECT_EQ(r.GetLoadedCount(), 2);
  EXPECT_TRUE(g_journal.empty());
  EXPECT_TRUE(r.images.empty() && r.music.empty() && r.sounds.empty() && r.fonts.empty());
}

TEST_F(ResourcesTest, ReleasesImagesMusicSoundsFontsEachInNameOrder) {
  {
    // The inner scope destroys the registry before the comparison, so its releases are in the
    // journal by then.
    cResourceManager r(&device);
    // Types are mixed and names run backwards ("b" before "a", "z" before "y"), so neither
    // registration order nor load order could pass for the expected one.
    r.AddResource(RESOURCE_SOUND, "b", "sb");
    r.AddFont("f", "ff", 10, 65, 66);
    r.AddResource(RESOURCE_IMAGE, "z", "iz");
    r.AddResource(RESOURCE_MUSIC, "m", "mm");
    r.AddResource(RESOURCE_SOUND, "a", "sa");
    r.AddResource(RESOURCE_IMAGE, "y", "iy");
    while (r.GetLoadedCount() < r.GetCount()) r.LoadNext();
    // Drops the six load lines, which leaves the releases alone to compare.
    g_journal.clear();
  }
  // The lines show paths, while the sorting goes by registered name: "y" has the path "iy" and
  // comes before "z" with "iz".
  const std::vector<std::string> expected = {"release image iy", "release image iz", "release music mm",
                                             "release sound sa", "release sound sb", "release font ff"};
  EXPECT_EQ(g_journal, expected);
}

// A name registered twice for one type: the later load takes the map entry. The registry keeps only
// what its maps hold, so the test releases the replaced object itself.
TEST_F(ResourcesTest, ANameRegisteredTwiceTakesTheLaterLoad) {
  cResourceManager r(&device);
  r.AddResource(RESOURCE_IMAGE, "a", "first.png");
  r.AddResource(RESOURCE_IMAGE, "a", "second.png");
  r.LoadNext();
  // Keeps the pointer, because after the next load the map no longer leads to this object.
  vq::iImage* first = r.GetImage("a");
  ASSERT_NE(first, nullptr);
  r.LoadNext();
  // The first image is still alive here, so the second cannot have been given the same address and
  // different pointers do mean different objects.
  ASSERT_NE(r.GetImage("a"), first);
  EXPECT_EQ(static_cast<FakeImage*>(r.GetImage("a"))->name, "second.png");
  first->Release();
}

TEST_F(ResourcesTest, RegistryNeverWritesPastItsHundredRecords) {
  cResourceManager r(&device);
  // The loop must add more records than kMaxRecords for the surplus to be refused; if that limit
  // is raised to 120 or beyond, this count has to grow too.
  for (int i = 0; i < 120; ++i) r.AddResource(RESOURCE_NONE, "n", "p");
  EXPECT_EQ(r.GetCount(), cResourceManager::kMaxRecords);
}

// What the registry loads is what the generator makes: every registered path is in its list (with
// the registry's backslashes or slashes alike).
TEST_F(ResourcesTest, EveryRegisteredFileIsOneTheGeneratorWrote) {
  // The list is read as one path per line. Binary mode leaves line endings as they are, so a
  // carriage return would stay in the path and keep it from matching.
  std::ifstream in(VQ_GAME_DATA_LIST, std::ios::binary);
  std::set<std::string> generated;
  for (std::string line; std::getline(in, line);) generated.insert(line);
  // A list that cannot be opened also gives an empty set; stopping here names that file instead of
  // reporting every resource as absent.
  ASSERT_FALSE(generated.empty()) << VQ_GAME_DATA_LIST;
  cResourceManager* r = CreateResources(&device);
  for (int i = 0; i < r->GetCount(); ++i) {
    std::string path = r->records[i].path;
    if (path.empty()) continue;
    // Works on a copy, so the record keeps its own separators: "gfx\font.ttf" would be looked up
    // as "gfx/font.ttf".
    for (char& c : path) c = c == '\\' ? '/' : c;
    // The check runs one way: a generated file that no record uses goes unnoticed.
    EXPECT_EQ(generated.count(path), 1u) << r->records[i].name << ": " << path;
  }
  delete r;
}

}  // namespace
