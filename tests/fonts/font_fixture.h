// Shared pieces of the font tests: a started device in the test's own folder,
// the DejaVu faces at their installed paths, and helpers that read a font's atlas back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "d3d8/testing.h"
#include "device.h"
#include "font_face.h"
#include "log.h"
#include "support/files.h"
#include "support/fixture.h"
#include "win32/testing.h"

namespace fonttest {

inline const std::string kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";
inline const std::string kSans = kDejaVuDir + "DejaVuSans.ttf";
inline const std::string kSansCondensedBold = kDejaVuDir + "DejaVuSansCondensed-Bold.ttf";

// The game's list: '!' through 'Z'.
inline std::vector<vq::u8> Chars(int first, int last) {
  std::vector<vq::u8> list;
  for (int c = first; c <= last; ++c) list.push_back(static_cast<vq::u8>(c));
  return list;
}

using vqtest::ReadFile;

// A glyph's place in its atlas in texels, recovered from its texture coordinates.
struct Placed {
  vq::u8 c;
  int x, y, w, h;
};

class FontTest : public vqtest::StandInTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kSans) || !std::filesystem::exists(kSansCondensedBold)) {
      GTEST_SKIP() << "DejaVu fonts missing: install fonts-dejavu-core and fonts-dejavu-extra (scripts/setup)";
    }
    StandInTest::SetUp();
    std::filesystem::create_directories(folder / "docs");
    std::filesystem::create_directories(folder / "work");
    std::filesystem::current_path(folder / "work");
    plat::SetDocumentsFolder((folder / "docs").wstring().c_str());
    device = static_cast<vq::cDevice*>(vq::CreateDevice(reinterpret_cast<HINSTANCE>(&folder)));
    ASSERT_NE(device, nullptr);
    device->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
    ASSERT_TRUE(device->Init());
  }

  void TearDown() override {
    for (vq::iFont* f : fonts) f->Release();
    delete device;
    vq::LogClose();
    if (!savedDirectory.empty()) StandInTest::TearDown();  // skipped before the shared set-up
  }

  // A font from the device's factory, released at the end of the test.
  vq::cFont* Make(const std::string& path, int pixelSize, const std::vector<vq::u8>& chars) {
    vq::iFont* f = device->CreateTTFFromFile(path.c_str(), pixelSize, chars.data(), static_cast<vq::u8>(chars.size()));
    fonts.push_back(f);
    return static_cast<vq::cFont*>(f);
  }

  std::string Log() const { return ReadFile(folder / "docs" / "Marrowkin" / "vq_log.txt"); }

  static int AtlasWidth(const vq::cFont* f) { return static_cast<int>(static_cast<vq::cImage*>(f->atlas)->width); }
  static int AtlasHeight(const vq::cFont* f) { return static_cast<int>(static_cast<vq::cImage*>(f->atlas)->height); }

  // The glyphs of the list that were placed, in list order.
  static std::vector<Placed> PlacedGlyphs(const vq::cFont* f, const std::vector<vq::u8>& chars) {
    std::vector<Placed> placed;
    const float W = static_cast<float>(AtlasWidth(f));
    const float H = static_cast<float>(AtlasHeight(f));
    for (vq::u8 c : chars) {
      const vq::sGlyph& g = f->glyphs[c];
      if (g.width == 0) continue;
      placed.push_back({c, static_cast<int>(g.uMin * W), static_cast<int>(g.vMin * H), g.width, g.height});
    }
    return placed;
  }

  vq::cDevice* device = nullptr;
  std::vector<vq::iFont*> fonts;
};

}  // namespace fonttest
