// The generator is deterministic: two runs into fresh folders give byte-identical files, the same as
// the build's own copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "data_files.h"
#include "support/files.h"

namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void Generate(const std::string& folder, const std::string& list) {
  ASSERT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
  ASSERT_EQ(std::system(("'" VQ_MAKEDATA "' '" + folder + "' '" + list + "'").c_str()), 0);
}

TEST(Generator, TwoRunsGiveIdenticalFiles) {
  const std::string a = std::string(VQ_TEST_OUT_DIR) + "/run1", b = std::string(VQ_TEST_OUT_DIR) + "/run2";
  Generate(a, a + ".txt");
  Generate(b, b + ".txt");
  // The 30 data files and the fonts' licence, listed alike by every run and by the build's run.
  const std::vector<std::string> files = Lines(VQ_GAME_DATA_LIST);
  EXPECT_EQ(files.size(), 31u);
  EXPECT_EQ(Lines(a + ".txt"), files);
  EXPECT_EQ(Lines(b + ".txt"), files);
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    const std::string first = vqtest::ReadFile(a + "/" + f);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == vqtest::ReadFile(b + "/" + f));
    EXPECT_TRUE(first == vqtest::ReadFile(datatest::DataPath(f)));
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
