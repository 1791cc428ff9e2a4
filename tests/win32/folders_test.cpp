// The documents folder by the XDG rules, its overrides and faults, folder creation, and the current
// directory as wide text.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fixture.h"
#include "win32/kernel.h"
#include "win32/shell.h"
#include "win32/testing.h"

namespace {

bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sets or clears an environment variable for one test and puts the old value back.
struct EnvGuard {
  std::string name;
  bool had;
  std::string old;
  EnvGuard(const char* n, const char* value) : name(n) {
    const char* v = getenv(n);
    had = v != nullptr;
    if (had) old = v;
    if (value) setenv(n, value, 1);
    else unsetenv(n);
  }
  ~EnvGuard() {
    if (had) setenv(name.c_str(), old.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

struct FoldersTest : vqtest::StandInTest {
  std::string out = VQ_TEST_OUT_DIR;
  std::wstring wout = std::wstring(out.begin(), out.end());
  static std::wstring Documents(HRESULT* hr, int folder = CSIDL_PERSONAL | CSIDL_FLAG_CREATE) {
    wchar_t buf[MAX_PATH];
    buf[0] = L'?';
    *hr = SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, buf);
    return buf;
  }
};

TEST_F(FoldersTest, XdgRulesPickTheDataHome) {
  struct Case {
    const char* xdg;   // relative to the output folder when it starts with '+', else as given
    const char* home;  // likewise
    const char* expect;
  } cases[] = {
      {"+xdg1", "+home1", "/xdg1"},               // absolute XDG_DATA_HOME wins
      {nullptr, "+home2", "/home2/.local/share"},  // unset: under HOME
      {"", "+home3", "/home3/.local/share"},       // empty counts as unset
      {"relative/dir", "+home4", "/home4/.local/share"},  // relative is invalid
      {nullptr, "+home5/", "/home5/.local/share"},
  };
  for (const Case& c : cases) {
    std::string xdg = c.xdg && c.xdg[0] == '+' ? out + "/" + (c.xdg + 1) : c.xdg ? c.xdg : "";
    std::string home = out + "/" + (c.home + 1);
    EnvGuard g1("XDG_DATA_HOME", c.xdg ? xdg.c_str() : nullptr);
    EnvGuard g2("HOME", home.c_str());
    HRESULT hr;
    std::wstring got = Documents(&hr);
    std::string expect = out + c.expect;
    EXPECT_EQ(hr, S_OK) << c.expect;
    EXPECT_EQ(got, std::wstring(expect.begin(), expect.end()));
    EXPECT_TRUE(IsDir(expect)) << "created when missing: " << expect;
  }
}

TEST_F(FoldersTest, NoHomeTooLongAFaultOrNoCreateFlagFail) {
  HRESULT hr;
  {
    EnvGuard g1("XDG_DATA_HOME", nullptr);
    EnvGuard g2("HOME", nullptr);
    EXPECT_EQ((Documents(&hr), hr), E_FAIL);
    EXPECT_EQ(Documents(&hr), L"");  // the buffer is left empty
  }
  {
    std::string deep = out + "/" + std::string(300, 'd');  // longer than MAX_PATH
    EnvGuard g1("XDG_DATA_HOME", deep.c_str());
    EXPECT_EQ((Documents(&hr), hr), E_FAIL);
    EXPECT_FALSE(IsDir(deep));
  }
  {
    std::string missing = out + "/never-made";
    rmdir(missing.c_str());
    EnvGuard g1("XDG_DATA_HOME", missing.c_str());
    EXPECT_EQ((Documents(&hr, CSIDL_PERSONAL), hr), E_FAIL);
    EXPECT_FALSE(IsDir(missing));
  }
  plat::SetDocumentsFolderFails(true);
  EXPECT_EQ((Documents(&hr), hr), E_FAIL);
  plat::SetDocumentsFolderFails(false);
  EXPECT_EQ((Documents(&hr), hr), S_OK);
  EXPECT_EQ((Documents(&hr, 0x001A), hr), E_INVALIDARG);  // only the documents folder exists here
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, nullptr), E_INVALIDARG);
}

TEST_F(FoldersTest, OverriddenDocumentsFolder) {
  std::wstring docs = wout + L"\\docs-override";
  plat::SetDocumentsFolder(docs.c_str());
  HRESULT hr;
  EXPECT_EQ(Documents(&hr), wout + L"/docs-override");
  EXPECT_EQ(hr, S_OK);
  EXPECT_TRUE(IsDir(out + "/docs-override"));
  plat::SetDocumentsFolder(nullptr);
  std::string home = getenv("HOME");
  EnvGuard g("XDG_DATA_HOME", nullptr);
  std::string expect = home + "/.local/share";
  EXPECT_EQ(Documents(&hr), std::wstring(expect.begin(), expect.end()));
}

TEST_F(FoldersTest, CreateDirectoryMakesParentsAndTakesBackslashes) {
  std::wstring path = wout + L"/mk\\a\\b";
  std::string made = out + "/mk/a/b";
  rmdir(made.c_str());
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, path.c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(IsDir(made));
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, path.c_str(), nullptr), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, L"", nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(FoldersTest, CurrentDirectoryRoundTripsAsWideText) {
  wchar_t saved[1024];
  DWORD n = GetCurrentDirectoryW(1024, saved);
  ASSERT_GT(n, 0u);
  ASSERT_EQ(wcslen(saved), n);
  std::string target = out + "/cwd-\xC3\xA9t\xC3\xA9";  // UTF-8 on disk, one wide unit per letter
  mkdir(target.c_str(), 0755);
  std::wstring wtarget = wout + L"\\cwd-\u00E9t\u00E9";
  EXPECT_TRUE(SetCurrentDirectoryW(wtarget.c_str()));
  wchar_t now[1024];
  EXPECT_EQ(GetCurrentDirectoryW(1024, now), wout.size() + 8);
  EXPECT_EQ(std::wstring(now), wout + L"/cwd-\u00E9t\u00E9");
  // Too small: the size needed with the terminator, the buffer untouched.
  wchar_t tiny[4] = {L'x', 0, 0, 0};
  EXPECT_EQ(GetCurrentDirectoryW(4, tiny), wout.size() + 9);
  EXPECT_EQ(tiny[0], L'x');
  EXPECT_FALSE(SetCurrentDirectoryW(L""));  // fails and stays
  EXPECT_FALSE(SetCurrentDirectoryW(nullptr));
  EXPECT_FALSE(SetCurrentDirectoryW(L"/no/such/folder"));
  GetCurrentDirectoryW(1024, now);
  EXPECT_EQ(std::wstring(now), wout + L"/cwd-\u00E9t\u00E9");
  EXPECT_TRUE(SetCurrentDirectoryW(saved));
}

// Linux names are any bytes but '/' and NUL. Each name below comes back from the wide round trip as
// the same bytes: the current directory is restored from its wide text, folders made under it land in
// it, and a backslash inside a name is not taken for a separator, while one the caller writes is.
TEST_F(FoldersTest, DirectoryNamesOfAnyBytesSurviveTheWideRoundTrip) {
  const std::string names[] = {
      "caf\xE9",            // Latin-1, not UTF-8
      "back\\slash",        // a backslash inside the name
      "caf\xC3\xA9-\xE9",    // valid UTF-8 next to an invalid byte
      "\xED\xB2\x80",        // UTF-8's form of a lone surrogate, which it forbids
      "\xC0\xAF\xFF\xFE\x80",  // an overlong slash and bytes that never appear in UTF-8
      "x\\\xE9\\",          // both at once, and a trailing backslash
  };
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string dir = out + "/bytes-" + name;
    std::filesystem::remove_all(dir);
    mkdir(dir.c_str(), 0755);
    ASSERT_TRUE(IsDir(dir));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    wchar_t wide[1024];
    ASSERT_GT(GetCurrentDirectoryW(1024, wide), 0u);
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_TRUE(SetCurrentDirectoryW(wide));
    char now[4096];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), dir);
    const std::wstring sub = std::wstring(wide) + L"\\made";
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, sub.c_str(), nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(IsDir(dir + "/made"));
    ASSERT_EQ(chdir(saved), 0);
  }
}

// The documents folder from an XDG_DATA_HOME of such bytes is made under those bytes, and a folder
// the caller makes inside the wide path it was given lands inside it.
TEST_F(FoldersTest, DocumentsFolderOfAnyBytesIsTheOneThatIsMade) {
  for (const std::string name : {"xdg-caf\xE9", "xdg-back\\slash"}) {
    SCOPED_TRACE(name);
    const std::string xdg = out + "/" + name;
    std::filesystem::remove_all(xdg);
    EnvGuard g("XDG_DATA_HOME", xdg.c_str());
    HRESULT hr;
    const std::wstring docs = Documents(&hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_TRUE(IsDir(xdg));
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, (docs + L"\\Marrowkin").c_str(), nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(IsDir(xdg + "/Marrowkin"));
  }
}

}  // namespace
