// The random generator: SFMT-19937 against its published output, and the ranges of the four draws.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vq/vq.h"
#include "win32/testing.h"

using namespace vq;

namespace {

// The reference file: a title, then blocks, each a name line ending in "_" and 1000 numbers.
std::vector<u32> ReferenceBlock(const std::string& name) {
  std::ifstream in(VQ_TEST_DATA_DIR "/sfmt19937-reference.txt");
  std::string line;
  std::vector<u32> values;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind(name, 0) == 0) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.find('_') != std::string::npos) break;
    std::istringstream words(line);
    unsigned long v;
    while (words >> v) values.push_back(static_cast<u32>(v));
  }
  return values;
}

// Makes the next global draws return these words, in order.
void ScriptDraws(std::initializer_list<u32> words) {
  g_random.index = 0;
  int i = 0;
  for (u32 w : words) g_random.state[i++] = w;
}

}  // namespace

TEST(Random, SeedMatchesThePublishedOutput) {
  const std::vector<u32> expected = ReferenceBlock("init_gen_rand");
  ASSERT_EQ(expected.size(), 1000u);  // crosses one regeneration at word 624
  cRandom r;
  r.Seed(1234);
  EXPECT_EQ(r.initialized, 1);
  EXPECT_EQ(r.index, 624);
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(r.Next32(), expected[i]) << "word " << i;
}

TEST(Random, SeedArrayMatchesThePublishedOutput) {
  const std::vector<u32> expected = ReferenceBlock("init_by_array");
  ASSERT_EQ(expected.size(), 1000u);
  const u32 key[] = {0x1234, 0x5678, 0x9abc, 0xdef0};
  cRandom r;
  r.SeedArray(key, 4);
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(r.Next32(), expected[i]) << "word " << i;
}

TEST(Random, SixtyFourBitDrawsPairTheThirtyTwoBitWords) {
  cRandom a;
  cRandom b;
  a.Seed(99);
  b.Seed(99);
  std::vector<u64> filled(700);
  b.Fill64(filled.data(), static_cast<int>(filled.size()));
  for (u64 w : filled) {
    const u64 low = a.Next32();
    const u64 high = a.Next32();
    ASSERT_EQ(w, low | (high << 32));
  }
}

TEST(Random, PeriodCertificationFixesABadState) {
  cRandom r;
  r.Seed(1);
  // A state whose parity check fails gets the lowest parity bit flipped in word 0.
  r.state[0] = 0;
  r.state[1] = r.state[2] = 0;
  r.state[3] = 0;
  r.PeriodCertification();
  EXPECT_EQ(r.state[0], 1u);
  // A state that passes stays as it is.
  r.PeriodCertification();
  EXPECT_EQ(r.state[0], 1u);
}

TEST(Random, GlobalSeedAndDraws) {
  SeedRandom(1234);
  EXPECT_EQ(Random(), 3440181298u);
  EXPECT_EQ(Random(), 1564997079u);
}

TEST(Random, FloatDrawEnds) {
  ScriptDraws({0xFFFFFFFFu, 0u, 0xFFFFFFFFu, 0x80000000u});
  EXPECT_EQ(RandomFloat(1.0f), 1.0f);
  EXPECT_EQ(RandomFloat(1.0f), 0.0f);
  EXPECT_EQ(RandomFloat(0.0f), 0.0f);     // the division gives infinity, its reciprocal 0
  EXPECT_LT(RandomFloat(-2.0f), 0.0f);    // a negative max gives values in [max, 0]
  ScriptDraws({0xFFFFFFFFu, 0u, 0x12345678u});
  EXPECT_EQ(RandomRange(5.0f, 635.0f), 635.0f);
  EXPECT_EQ(RandomRange(5.0f, 635.0f), 5.0f);
  EXPECT_EQ(RandomRange(3.0f, 3.0f), 3.0f);
}

TEST(Random, RangesHold) {
  SeedRandom(77);
  for (int i = 0; i < 200000; ++i) {
    const float f = RandomFloat(2.5f);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 2.5f);
    const float r = RandomRange(5.0f, 635.0f);
    ASSERT_GE(r, 5.0f);
    ASSERT_LE(r, 635.0f);
    const float swapped = RandomRange(10.0f, -10.0f);
    ASSERT_GE(swapped, -10.0f);
    ASSERT_LE(swapped, 10.0f);
    ASSERT_LE(RandomInt(6), 6u);
  }
}

TEST(Random, IntDrawsRejectOutsideTheMask) {
  ScriptDraws({0xFFFFFFFFu});
  EXPECT_EQ(RandomInt(0), 0u);
  EXPECT_EQ(g_random.index, 1);  // one draw
  ScriptDraws({0xFFFFFFFEu, 0x3u});
  EXPECT_EQ(RandomInt(1), 0u);  // the lowest bit of one draw
  EXPECT_EQ(RandomInt(1), 1u);
  ScriptDraws({0x7u, 0xBu, 0x6u});
  EXPECT_EQ(RandomInt(2), 2u);  // low bits 3 and 3 are rejected, 2 taken
  EXPECT_EQ(g_random.index, 3);
  // Every value of a small range comes up, and nothing else.
  SeedRandom(5);
  int seen[6] = {};
  for (int i = 0; i < 6000; ++i) ++seen[RandomInt(5)];
  for (int v = 0; v < 6; ++v) EXPECT_GT(seen[v], 800) << v;
}

TEST(Random, SeedFromSaltAndClock) {
  plat::ResetAll();
  plat::SetFakeCounter((static_cast<LONGLONG>(2) << 32) | 5);
  EXPECT_EQ(MakeRandomSeed(3), (3u * 10000019u) ^ (2u * 1000003u + 5u));
  plat::SetCounterFrequencyFails(true);  // the counter itself still answers
  EXPECT_EQ(MakeRandomSeed(0), 2u * 1000003u + 5u);
  plat::ResetAll();
}
