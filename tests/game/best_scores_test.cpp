// The best-score file: its byte image both ways, a reader that survives any file, and a save that
// never leaves a damaged hs.dat behind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "best_scores.h"
#include "support/files.h"
#include "support/fixture.h"
#include "win32/testing.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<vq::u8>;

// Three records back to back, each a name, a 0 byte and a four-byte score with the low byte first.
// "ZED" and its 0 take 4 bytes, and DC 05 00 00 is 0x05DC, or 1500. The two "UNKNOWN" rows take 8
// + 4 bytes each, so the image is 8 + 12 + 12 = 32 bytes.
const Bytes kExample = {0x5A, 0x45, 0x44, 0x00, 0xDC, 0x05, 0x00, 0x00, 0x55, 0x4E, 0x4B, 0x4E, 0x4F, 0x57, 0x4E, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x55, 0x4E, 0x4B, 0x4E, 0x4F, 0x57, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00};

// A fresh Table holds the default rows, so a read that must take nothing can be compared with a
// plain Table().
struct Table {
  std::string names[kBestScoreRows] = {"UNKNOWN", "UNKNOWN", "UNKNOWN"};
  vq::i32 scores[kBestScoreRows] = {0, 0, 0};
};

// Builds the expected bytes by hand, without calling the writer under test. The name is never cut
// here, so a test can also make records longer than the writer would produce.
Bytes Record(const std::string& name, vq::u32 score) {
  Bytes b(name.begin(), name.end());
  b.push_back(0);
  // Low byte first, whatever the host's byte order: 1500 gives DC, 05, 00, 00.
  for (int i = 0; i < 4; ++i) b.push_back((vq::u8)(score >> (8 * i)));
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Runs the writer into a buffer 16 bytes larger than the file limit and filled with 0xCC, so a
// write beyond the returned length shows up as a changed byte and a failed check instead of
// corrupting the stack.
Bytes Write(const Table& t) {
  vq::u8 buffer[kBestScoreFileMax + 16];
  memset(buffer, 0xCC, sizeof buffer);
  int length = WriteBestScores(t.names, t.scores, buffer);
  // The longest image is three rows of 10 name bytes, a 0 and 4 score bytes: 3 * 15 = 45.
  EXPECT_LE(length, 45);
  for (size_t i = (size_t)length; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0xCC) << "written past the image at " << i;
  return Bytes(buffer, buffer + length);
}

TEST(BestScoreImage, TheExampleTableIsExactlyItsThirtyTwoBytesBothWays) {
  Table t;
  t.names[0] = "ZED";
  t.scores[0] = 1500;
  EXPECT_EQ(Write(t), kExample);

  Table read;
  // Values that differ from both the defaults and the example, so a row the reader failed to store
  // cannot pass by chance.
  read.names[0] = read.names[1] = read.names[2] = "OLD";
  read.scores[0] = read.scores[1] = read.scores[2] = 7;
  EXPECT_EQ(ReadBestScores(kExample.data(), (int)kExample.size(), read.names, read.scores), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read.names[i], t.names[i]);
    EXPECT_EQ(read.scores[i], t.scores[i]);
  }
}

TEST(BestScoreImage, ScoresAreSignedLittleEndianAndEmptyNamesAreALoneZero) {
  Table t;
  t.names[0] = t.names[1] = t.names[2] = "";
  // Four different bytes, so a swapped order is noticed. The next two cover the sign bit: -1 is FF
  // FF FF FF and INT32_MIN is 00 00 00 80 in the file.
  t.scores[0] = 0x12345678;
  t.scores[1] = -1;
  t.scores[2] = INT32_MIN;
  Bytes image = Write(t);
  EXPECT_EQ(image, Cat({Record("", 0x12345678), Record("", 0xFFFFFFFFu), Record("", 0x80000000u)}));
  Table read;
  ASSERT_EQ(ReadBestScores(image.data(), (int)image.size(), read.names, read.scores), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read.names[i], "");
    EXPECT_EQ(read.scores[i], t.scores[i]);
  }
}

// Files the program never writes: each row that does not fit keeps the defaults, rows before it stay.
struct ForeignFile {
  const char* what;
  Bytes bytes;
  // The count ReadBestScores must return; rows from this index on must still hold the defaults.
  int rowsTaken;
  Table expected;
};

// Rows not listed keep "UNKNOWN" and 0. There is no bounds check, so pass at most kBestScoreRows
// rows.
Table With(std::initializer_list<std::pair<std::string, vq::i32>> rows) {
  Table t;
  int i = 0;
  for (const auto& r : rows) {
    t.names[i] = r.first;
    t.scores[i++] = r.second;
  }
  return t;
}

TEST(BestScoreImage, AForeignFileNeverReadsPastItsBytesAndKeepsTheRowsThatFit) {
  const Bytes zed = Record("ZED", 1500);
  // A row counts only when its 0 and all four score bytes are present. In the cut-score case 'B'
  // is complete but has two score bytes, so not even the name may be stored. A long name is stored
  // as ten bytes, yet the reader must step over all of it: 35 + 1 + 4 bytes, then 5 and 5, make
  // exactly 50.
  const std::vector<ForeignFile> cases = {
      {"empty", {}, 0, Table()},
      {"three bytes", {'A', 'B', 'C'}, 0, Table()},
      {"50 letters, no 0", Bytes(50, 'A'), 0, Table()},
      {"a name whose 0 is the last byte", Cat({Bytes(49, 'A'), {0}}), 0, Table()},
      {"row 0, then garbage without a 0", Cat({zed, Bytes(20, 'Q')}), 1, With({{"ZED", 1500}})},
      {"row 0, then a name whose score is cut", Cat({zed, {'B', 0, 1, 2}}), 1, With({{"ZED", 1500}})},
      {"two rows", Cat({zed, Record("AL", 900)}), 2, With({{"ZED", 1500}, {"AL", 900}})},
      {"35-letter name, then two empty names: 50 bytes",
       Cat({Record(std::string(35, 'A'), 77), Record("", 5), Record("", 3)}), 3,
       With({{std::string(10, 'A'), 77}, {"", 5}, {"", 3}})},
      {"the long name is cut, the next record stays aligned",
       Cat({Record("ABCDEFGHIJKLMNOP", 3), Record("X", 2), Record("Y", 1)}), 3,
       With({{"ABCDEFGHIJ", 3}, {"X", 2}, {"Y", 1}})},
      {"bytes after the third record are ignored", Cat({kExample, Bytes(10, 'Z')}), 3, With({{"ZED", 1500}})},
      {"a format string is only bytes", Cat({Record("%n%s%x", 1), Record("", 0), Record("", 0)}), 3,
       With({{"%n%s%x", 1}, {"", 0}, {"", 0}})},
  };
  for (const ForeignFile& c : cases) {
    SCOPED_TRACE(c.what);
    // The bytes sit at the very end of an allocation of their own size, so ASan sees any over-read.
    std::unique_ptr<vq::u8[]> exact(new vq::u8[c.bytes.size() ? c.bytes.size() : 1]);
    std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
    Table t;
    EXPECT_EQ(ReadBestScores(exact.get(), (int)c.bytes.size(), t.names, t.scores), c.rowsTaken);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t.names[i], c.expected.names[i]) << "row " << i;
      EXPECT_EQ(t.scores[i], c.expected.scores[i]) << "row " << i;
    }
  }
}

TEST(BestScoreImage, LongNamesAreWrittenCutToTenBytesAndReadBackTheSame) {
  Table t = With({{"NEWBEST", 9000}, {std::string(35, 'A'), 77}, {"ABCDEFGHIJK", 12}});
  Bytes image = Write(t);
  // "ABCDEFGHIJK" has eleven letters and loses the K; "NEWBEST" fits and stays whole.
  EXPECT_EQ(image, Cat({Record("NEWBEST", 9000), Record(std::string(10, 'A'), 77), Record("ABCDEFGHIJ", 12)}));
  Table read;
  ASSERT_EQ(ReadBestScores(image.data(), (int)image.size(), read.names, read.scores), 3);
  EXPECT_EQ(read.names[1], std::string(10, 'A'));
  EXPECT_EQ(read.names[2], "ABCDEFGHIJ");
  // Cutting happens once: a table read from a cut image writes the same bytes again.
  EXPECT_EQ(Write(read), image);
}

// ---- The file itself.

struct BestScoreFile : vqtest::StandInTest {
  fs::path dir, file, temporary;

  void SetUp() override {
    StandInTest::SetUp();
    // The base SetUp has to run first, because the paths are built from its folder.
    dir = folder;
    file = dir / "hs.dat";
    temporary = dir / "hs.dat.tmp";
  }

  // A failed ASSERT here returns from this helper only; the calling test is marked as failed but
  // goes on.
  void Put(const fs::path& path, const Bytes& bytes) { ASSERT_TRUE(vqtest::WriteBytes(path, bytes)); }
  Bytes Get(const fs::path& path) { return vqtest::ReadBytes(path); }
  bool Save(const Bytes& bytes) { return WriteBestScoreFile(file.c_str(), bytes.data(), (int)bytes.size()); }
};

TEST_F(BestScoreFile, ReadsAtMostFiftyBytesAndNothingFromAMissingFile) {
  vq::u8 buffer[kBestScoreFileMax];
  // Filled with non-zero bytes so that the loop below proves the function clears the whole buffer
  // even when there is no file.
  memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(ReadBestScoreFile(file.c_str(), buffer), 0);
  for (vq::u8 b : buffer) EXPECT_EQ(b, 0);

  Put(file, Bytes(80, 'K'));
  EXPECT_EQ(ReadBestScoreFile(file.c_str(), buffer), 50);
  EXPECT_EQ(Bytes(buffer, buffer + 50), Bytes(50, 'K'));

  Put(file, kExample);
  EXPECT_EQ(ReadBestScoreFile(file.c_str(), buffer), 32);
  EXPECT_EQ(Bytes(buffer, buffer + 32), kExample);
  // The previous read left 50 'K's here. The 50 - 32 = 18 bytes after the shorter file must be
  // zeroed, or old data would look like part of it.
  EXPECT_EQ(Bytes(buffer + 32, buffer + 50), Bytes(18, 0));

  // The file still exists with 32 bytes; a failed open must give the same count as a missing file.
  plat::SetFileOpenFails("hs.dat", GENERIC_READ);
  EXPECT_EQ(ReadBestScoreFile(file.c_str(), buffer), 0);
}

TEST_F(BestScoreFile, ASaveReplacesTheFileAndLeavesNoTemporaryBehind) {
  Put(file, Record("OLD", 1));
  EXPECT_TRUE(Save(kExample));
  EXPECT_EQ(Get(file), kExample);
  EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(BestScoreFile, ATemporaryThatCannotBeCreatedLeavesTheOldFile) {
  const Bytes old = Cat({Record("OLD", 1), Record("", 0), Record("", 0)});
  Put(file, old);
  plat::SetFileOpenFails("hs.dat.tmp", GENERIC_WRITE);
  EXPECT_FALSE(Save(kExample));
  EXPECT_EQ(Get(file), old);
  EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(BestScoreFile, AShortWriteLeavesTheOldFileAndRemovesTheTemporary) {
  const Bytes old = Cat({Record("OLD", 1), Record("", 0), Record("", 0)});
  Put(file, old);
  // The file-size limit cuts the write after 10 bytes, as a full disk would.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. With it ignored, a write past the limit
  // returns an error that the save can handle.
  auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges.
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool saved_ok = Save(kExample);
  // The limit holds for the whole process, so it is put back before the checks below read files or
  // report anything.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);

  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(Get(file), old);
  EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(BestScoreFile, AStopBetweenTheTemporaryWriteAndTheRenameKeepsTheOldFileReadable) {
  // What a save that was killed before its rename leaves: the old file, and a stray temporary.
  const Bytes old = Cat({Record("OLD", 1), Record("", 0), Record("", 0)});
  Put(file, old);
  // Two bytes of an unfinished image. Loading must ignore them, and the next save must replace
  // them instead of failing because the name is taken.
  Put(temporary, {'Z', 'E'});

  vq::u8 buffer[kBestScoreFileMax];
  int count = ReadBestScoreFile(file.c_str(), buffer);
  Table t;
  EXPECT_EQ(ReadBestScores(buffer, count, t.names, t.scores), 3);
  EXPECT_EQ(t.names[0], "OLD");
  EXPECT_EQ(t.scores[0], 1);

  EXPECT_TRUE(Save(kExample));
  EXPECT_EQ(Get(file), kExample);
  EXPECT_FALSE(fs::exists(temporary));
}

}  // namespace
