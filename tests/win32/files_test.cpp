// Files: write-through creation, truncation, reading, the open fault that leaves a file as it was,
// backslash paths, bad handles, deletion and replacement.
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/files.h"
#include "support/fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

// Each test has its own folder: the tests run as parallel processes and reuse file names.
struct FilesTest : vqtest::StandInTest {
  // The base SetUp runs before folder is read, and dir keeps a plain string copy for Path and the
  // backslash test to build on.
  void SetUp() override {
    StandInTest::SetUp();
    dir = folder.string();
  }
  std::string Path(const char* name) const { return dir + "/" + name; }
  static std::string Contents(const std::string& path) { return vqtest::ReadFile(path); }
  // ASSERT_TRUE returns from Put alone, so a failed write marks the test as failed but the test
  // body still goes on.
  static void Put(const std::string& path, const std::string& text) { ASSERT_TRUE(vqtest::WriteFile(path, text)); }
  std::string dir;
};

TEST_F(FilesTest, WriteThroughCreateEmptiesAnExistingFileAndEveryWriteIsInItAtOnce) {
  std::string p = Path("log.txt");
  Put(p, "old contents that must go");
  HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Failure is reported as INVALID_HANDLE_VALUE, not null, so null needs a check of its own.
  ASSERT_NE(h, nullptr);
  // CREATE_ALWAYS empties the file during the open itself, before any write.
  EXPECT_EQ(Contents(p), "");
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "first\n", 6, &n, nullptr));
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(Contents(p), "first\n");  // visible before the handle is closed
  // The count pointer may be null. The write continues at the file position, so the file now holds
  // 6 + 6 = 12 bytes.
  EXPECT_TRUE(WriteFile(h, "second", 6, nullptr, nullptr));
  EXPECT_EQ(Contents(p), "first\nsecond");
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
  // n still holds 6 from the first write, so the 0 below shows that a failed write resets the
  // count.
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(n, 0u);
}

TEST_F(FilesTest, WriteThroughOpensWithDsync) {
  std::string p = Path("sync.txt");
  HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The only descriptor open on this file is ours: find it among the process's descriptors.
  struct stat target;
  ASSERT_EQ(stat(p.c_str(), &target), 0);
  // -1 means not found: F_GETFL gives a non-negative value for an open descriptor.
  int flags = -1;
  // Device and inode together identify the file whatever path opened it. fstat fails on unused
  // numbers, which are skipped, and the loop stops at the first match.
  for (int fd = 0; fd < 1024 && flags < 0; ++fd) {
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_ino == target.st_ino && st.st_dev == target.st_dev) flags = fcntl(fd, F_GETFL);
  }
  ASSERT_GE(flags, 0);
  EXPECT_EQ(flags & O_DSYNC, O_DSYNC);
  CloseHandle(h);
}

TEST_F(FilesTest, ReadsUpToTheRequestedCountAndLeavesTheRestOfTheBufferAlone) {
  std::string p = Path("short.dat");
  Put(p, "abc");
  HANDLE h = CreateFileA(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buf[50];
  // The filler makes any byte written past the data visible, and n starts at 99 so that a count
  // left unset would show.
  memset(buf, '#', sizeof buf);
  DWORD n = 99;
  EXPECT_TRUE(ReadFile(h, buf, 50, &n, nullptr));
  EXPECT_EQ(n, 3u);
  // Three bytes were read, so the fourth must still be '#': no terminator is added.
  EXPECT_EQ(std::string(buf, 4), "abc#");
  EXPECT_TRUE(ReadFile(h, buf, 50, &n, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(n, 0u);
  CloseHandle(h);
  EXPECT_EQ(CreateFileA(Path("missing.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  // On Linux a plain read-only open of a folder succeeds, so this refusal needs a check beyond the
  // open.
  EXPECT_EQ(CreateFileA(dir.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(FilesTest, AnOpenFaultFailsBeforeAnythingIsTruncatedOrCreated) {
  std::string p = Path("hs.dat");
  Put(p, "best scores");
  // The fault is set by bare file name and access, so the open for reading further down is not
  // hit.
  plat::SetFileOpenFails("hs.dat", GENERIC_WRITE);
  EXPECT_EQ(CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(Contents(p), "best scores");
  HANDLE r = CreateFileA(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);  // reading still works
  EXPECT_NE(r, INVALID_HANDLE_VALUE);
  CloseHandle(r);
  std::string fresh = Path("new.dat");
  // A file left by an earlier run would make the check that nothing was created meaningless.
  unlink(fresh.c_str());
  // The open below asks for GENERIC_WRITE only, so one access bit in common with the fault is
  // enough to fail it.
  plat::SetFileOpenFails("new.dat", GENERIC_READ | GENERIC_WRITE);
  EXPECT_EQ(CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_NE(access(fresh.c_str(), F_OK), 0);
  // An access mask of 0 lifts the fault for that name.
  plat::SetFileOpenFails("new.dat", 0);
  HANDLE w = CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_NE(w, INVALID_HANDLE_VALUE);
  CloseHandle(w);
}

TEST_F(FilesTest, BackslashesReachTheFileSystemAsSlashes) {
  mkdir(Path("sub").c_str(), 0755);
  // The path mixes both separators. Left untranslated, the backslashes would be ordinary
  // characters in one long Linux file name, and the read through sub/x.txt would find nothing.
  std::string p = dir + "\\sub\\x.txt";
  HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  WriteFile(h, "ok", 2, nullptr, nullptr);
  CloseHandle(h);
  EXPECT_EQ(Contents(Path("sub/x.txt")), "ok");
  plat::SetFileOpenFails("x.txt", GENERIC_WRITE);  // the fault matches the last component of either form
  EXPECT_EQ(CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(FilesTest, ReplaceDeleteAndFlush) {
  // The usual safe-save order: write a temporary file, flush it, close it, then rename it over the
  // old one, so that the old contents stay in place until the new ones are complete.
  std::string tmp = Path("hs.dat.tmp"), dst = Path("hs.dat");
  Put(dst, "old");
  HANDLE h = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  WriteFile(h, "new", 3, nullptr, nullptr);
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);
  EXPECT_FALSE(FlushFileBuffers(h));
  EXPECT_FALSE(MoveFileExA(tmp.c_str(), dst.c_str(), 0));  // exists, no replace flag
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileExA(tmp.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(Contents(dst), "new");
  EXPECT_TRUE(DeleteFileA(dst.c_str()));
  // The name is gone after the first delete, so a second one reports failure.
  EXPECT_FALSE(DeleteFileA(dst.c_str()));
}

TEST_F(FilesTest, BadArgumentsFailWithoutCrashing) {
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileA("", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  // 77 is not a creation disposition. The name and access are valid, so the disposition is the
  // only reason to fail.
  EXPECT_EQ(CreateFileA(Path("a").c_str(), GENERIC_WRITE, 0, nullptr, 77, 0, nullptr), INVALID_HANDLE_VALUE);
  char buf[4];
  DWORD n = 5;
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buf, 4, &n, nullptr));
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(ReadFile(nullptr, buf, 4, nullptr, nullptr));
  // 1 is also the descriptor number of standard output, which a handle taken for a raw descriptor
  // would close here.
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>((intptr_t)1)));  // never a descriptor we did not open
}

}  // namespace
