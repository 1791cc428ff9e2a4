// The per-user folder and the log opened in it: the header, the folder with and without a documents
// folder, renaming, and the current directory kept around the opening.
#include "shell_fixture.h"

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

class UserFolderTest : public ShellTest {};

}  // namespace

TEST_F(UserFolderTest, HeaderWithFixedTimeVersionAndMemory) {
  // SYSTEMTIME runs year, month, weekday, day, so the first 5 is the weekday and the 3 after it is
  // the day: the header prints 03.04.2009. Hour 9, minute 5 and second 7 show that single digits
  // are padded to two.
  plat::SetFixedLocalTime(SYSTEMTIME{2009, 4, 5, 3, 9, 5, 7, 0});
  plat::SetOsVersion(6, 1, 7601);
  // The header prints whole K. 8 << 30 bytes is 8388608K, and the extra 1023 bytes, one short of a
  // further K, must not lift the free figure above 3145728K.
  plat::SetMemoryStatus(SIZE_T(8) << 30, (SIZE_T(3) << 30) + 1023);
  vq::cDevice* d = MakeDevice();
  d->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
  d->MakeUserFolder();
  ASSERT_TRUE(d->OpenLog("vq_log.txt"));
  vq::LogWrite("vqDevice started..\n");
  d->LogHeader();
  vq::LogClose();
  EXPECT_EQ(UserLog(),
            "vqDevice started..\n"
            "\n\tDate: 03.04.2009, 09:05:07\n"
            "\tApplication: Marrowkin\n"
            "\tOS: Linux 6.1.7601\n"
            "\tMemory: 8388608K total, 3145728K free\n\n");
}

TEST_F(UserFolderTest, HeaderReportsTheRunningKernel) {
  vq::cDevice* d = MakeDevice();
  ASSERT_TRUE(vq::LogOpen("h.txt"));
  d->LogHeader();
  vq::LogClose();
  OSVERSIONINFOA v = {};
  // GetVersionExA reads this size to learn which structure it was given, so it must be set before
  // the call. The check on the major version then keeps an unfilled structure from matching as
  // 0.0.0.
  v.dwOSVersionInfoSize = sizeof v;
  GetVersionExA(&v);
  ASSERT_GT(v.dwMajorVersion, 0u);
  const std::string os = "\tOS: Linux " + std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) +
                         "." + std::to_string(v.dwBuildNumber) + "\n";
  const std::string header = ReadFile(work / "h.txt");
  EXPECT_NE(header.find(os), std::string::npos) << header;
  EXPECT_NE(header.find("\tApplication: vqApplication\n"), std::string::npos);
}

TEST_F(UserFolderTest, UserFolderUnderTheDocumentsFolder) {
  vq::cDevice* d = MakeDevice();
  d->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
  d->MakeUserFolder();
  EXPECT_EQ(std::wstring(d->GetWString(vq::DW_USER_FOLDER)), docs.wstring() + L"\\Marrowkin");
  EXPECT_TRUE(fs::is_directory(docs / "Marrowkin"));
  // Existing: simply used.
  d->MakeUserFolder();
  ASSERT_TRUE(d->OpenLog("vq_log.txt"));
  vq::LogError("one");
  vq::LogClose();
  EXPECT_EQ(UserLog(), "one\n");
  // Opening goes through the user folder as current directory, so the old one must be back
  // afterwards, or later relative paths would resolve inside the user folder.
  EXPECT_EQ(fs::current_path(), work);
  // A second run empties and rewrites the log.
  ASSERT_TRUE(d->OpenLog("vq_log.txt"));
  vq::LogError("two");
  vq::LogClose();
  EXPECT_EQ(UserLog(), "two\n");
}

TEST_F(UserFolderTest, WithoutADocumentsFolderTheLogGoesToTheCurrentDirectory) {
  plat::SetDocumentsFolderFails(true);
  vq::cDevice* d = MakeDevice();
  d->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
  d->MakeUserFolder();
  // An empty string stands for having no user folder. OpenLog still succeeds then and creates the
  // file wherever the process currently is.
  EXPECT_EQ(std::wstring(d->GetWString(vq::DW_USER_FOLDER)), L"");
  ASSERT_TRUE(d->OpenLog("vq_log.txt"));
  vq::LogError("here");
  vq::LogClose();
  EXPECT_EQ(ReadFile(work / "vq_log.txt"), "here\n");
  EXPECT_EQ(fs::current_path(), work);
  EXPECT_FALSE(fs::exists(docs / "Marrowkin"));
}

TEST_F(UserFolderTest, AFolderThatDoesNotFitIsNoFolder) {
  vq::cDevice* d = MakeDevice();
  // Documents folder plus separator plus a 520-character name leaves the 512-character buffer.
  d->SetString(vq::DS_APPLICATION_NAME, std::string(520, 'n').c_str());
  d->MakeUserFolder();
  EXPECT_EQ(std::wstring(d->GetWString(vq::DW_USER_FOLDER)), L"");
  // A documents path too long for the shell's buffer is no documents folder either.
  const fs::path deep = folder / std::string(200, 'a') / std::string(200, 'b');
  fs::create_directories(deep);
  plat::SetDocumentsFolder(deep.wstring().c_str());
  // With a short name again, only the documents path can cause the failure: two 200-character
  // names and their separator already make 401 characters, past the 260 of MAX_PATH.
  d->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
  d->MakeUserFolder();
  EXPECT_EQ(std::wstring(d->GetWString(vq::DW_USER_FOLDER)), L"");
  ASSERT_TRUE(d->OpenLog("vq_log.txt"));
  vq::LogClose();
  EXPECT_TRUE(fs::exists(work / "vq_log.txt"));
}

TEST_F(UserFolderTest, RenamingTheLogContinuesInANewFile) {
  vq::cDevice* d = MakeDevice();
  d->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
  d->MakeUserFolder();
  ASSERT_TRUE(d->OpenLog(d->GetString(vq::DS_LOG_FILE)));
  vq::LogError("old line");
  // Setting this string while a log is open also switches files: the old one keeps what it had,
  // and the next line starts the new one in the same user folder.
  d->SetString(vq::DS_LOG_FILE, "renamed.txt");
  EXPECT_STREQ(d->GetString(vq::DS_LOG_FILE), "renamed.txt");
  vq::LogError("new line");
  vq::LogClose();
  EXPECT_EQ(UserLog(), "old line\n");
  EXPECT_EQ(ReadFile(docs / "Marrowkin" / "renamed.txt"), "new line\n");
  EXPECT_EQ(fs::current_path(), work);
}

TEST_F(UserFolderTest, UncreatableLogFails) {
  plat::SetFileOpenFails("vq_log.txt", GENERIC_WRITE);
  vq::cDevice* d = MakeDevice();
  d->MakeUserFolder();
  EXPECT_FALSE(d->OpenLog("vq_log.txt"));
  // With no log open, writing must be harmless. The checks below also show that the failed opening
  // restored the current directory and left no file behind.
  vq::LogError("nowhere");
  EXPECT_EQ(fs::current_path(), work);
  EXPECT_FALSE(fs::exists(docs / "vqApplication" / "vq_log.txt"));
}

TEST_F(UserFolderTest, AVeryLongCurrentDirectoryIsKept) {
  // Each turn adds a separator and a 100-character name, 101 in all, so the path grows long while
  // every single name stays within common file system limits.
  fs::path deep = work;
  while (deep.native().size() < 1100) deep /= std::string(100, 'd');
  fs::create_directories(deep);
  fs::current_path(deep);
  vq::cDevice* d = MakeDevice();
  d->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
  d->MakeUserFolder();
  ASSERT_TRUE(d->OpenLog("vq_log.txt"));
  vq::LogError("deep");
  vq::LogClose();
  // Without a saved directory the log stays where we are, and so do we.
  EXPECT_EQ(fs::current_path(), deep);
  // The user folder exists here, yet the log is not put there: with no way back, the directory is
  // not changed at all.
  EXPECT_EQ(ReadFile(deep / "vq_log.txt"), "deep\n");
  EXPECT_STREQ(d->GetWString(vq::DW_CURRENT_DIRECTORY), L"");
}
