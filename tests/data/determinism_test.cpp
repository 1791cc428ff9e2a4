// The generator is deterministic: two runs into fresh folders give byte-identical files, the same as
// the build's own copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "data_files.h"

namespace {

const char* const kFiles[] = {
    "gfx/logokmw.png", "gfx/gubb.png", "gfx/clouds.png", "gfx/line.png", "gfx/line2.png", "gfx/fx.png",
    "gfx/grass.png", "gfx/stone.png", "gfx/logogame_bg.png", "gfx/logogame_name.png",
    "sfx/step1.ogg", "sfx/step2.ogg", "sfx/wing1.ogg", "sfx/wing2.ogg", "sfx/jump.ogg", "sfx/land.ogg",
    "sfx/sleep.ogg", "sfx/awake.ogg", "sfx/p1.ogg", "sfx/p2.ogg", "sfx/p3.ogg", "sfx/toxic.ogg",
    "sfx/warning.ogg", "sfx/born.ogg", "sfx/attack.ogg", "sfx/tex1.ogg", "sfx/tex2.ogg", "sfx/tex3.ogg",
    "gfx/font.ttf", "gfx/mini.ttf", "gfx/DejaVu-LICENSE.txt",
};

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Generate(const std::string& folder) {
  ASSERT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
  ASSERT_EQ(std::system(("'" VQ_MAKEDATA "' '" + folder + "'").c_str()), 0);
}

TEST(Generator, TwoRunsGiveIdenticalFiles) {
  const std::string a = std::string(VQ_TEST_OUT_DIR) + "/run1", b = std::string(VQ_TEST_OUT_DIR) + "/run2";
  Generate(a);
  Generate(b);
  for (const char* f : kFiles) {
    SCOPED_TRACE(f);
    const std::string first = Bytes(a + "/" + f);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == Bytes(b + "/" + f));
    EXPECT_TRUE(first == Bytes(datatest::DataPath(f)));
  }
}

TEST(Generator, FailsClearlyWhenItCannotWrite) {
  const std::string blocked = std::string(VQ_TEST_OUT_DIR) + "/blocked";
  ASSERT_EQ(std::system(("rm -rf '" + blocked + "' && touch '" + blocked + "'").c_str()), 0);
  // A file where the output folder should be: the run fails with a message instead of crashing.
  const int status = std::system(("'" VQ_MAKEDATA "' '" + blocked + "' 2>/dev/null").c_str());
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
