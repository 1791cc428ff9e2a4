// The log file: exact content, line bounds, reopening, and the global log's writes and formats.
#include "shell_fixture.h"

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

// Writes through a cFile and through the global log functions into the test's work folder, then
// closes the file and compares its whole content. Writes made while nothing is open must leave no
// trace.
class LogTest : public ShellTest {};

}  // namespace

TEST_F(LogTest, LinesAreBoundedAndClosedFilesIgnoreWrites) {
  vq::cFile file;
  EXPECT_FALSE(file.IsOpen());
  file.WriteString("lost");  // closed: nothing happens
  ASSERT_TRUE(file.OpenForWrite("lines.txt"));
  // 254 characters is the most WriteLine keeps: this line survives whole, while the one of 300
  // loses its last 46. The newline is added after the cut.
  const std::string exact(254, 'x');
  const std::string longer(300, 'y');
  file.WriteLine(exact.c_str());
  file.WriteLine(longer.c_str());
  file.WriteLine("");
  file.WriteString("raw");
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  file.WriteLine("after close");
  EXPECT_EQ(ReadFile(work / "lines.txt"), exact + "\n" + std::string(254, 'y') + "\n" + "\n" + "raw");
}

TEST_F(LogTest, OpeningAgainReleasesTheEarlierFile) {
  vq::cFile file;
  ASSERT_TRUE(file.OpenForWrite("first.txt"));
  EXPECT_TRUE(HeldOpen(work / "first.txt"));
  ASSERT_TRUE(file.OpenForWrite("second.txt"));
  EXPECT_FALSE(HeldOpen(work / "first.txt"));
  EXPECT_TRUE(HeldOpen(work / "second.txt"));
  file.WriteString("2");
  file.Close();
  EXPECT_FALSE(HeldOpen(work / "second.txt"));
  // Opening alone creates the file, so it exists but is empty.
  EXPECT_EQ(ReadFile(work / "first.txt"), "");
  EXPECT_EQ(ReadFile(work / "second.txt"), "2");
}

TEST_F(LogTest, GlobalLogWritesAndFormats) {
  vq::LogError("before open");  // nothing: the log is closed
  ASSERT_TRUE(vq::LogOpen("g.txt"));
  vq::LogWrite("raw ");
  vq::LogError("line");
  vq::LogPrintf("%d-%s", 42, "x");
  vq::LogClose();
  vq::LogWrite("after");
  // LogError ends its line; LogWrite and LogPrintf add nothing.
  EXPECT_EQ(ReadFile(work / "g.txt"), "raw line\n42-x");
}
