// Code page 0 (Windows-1252) through MultiByteToWideChar and mbstowcs_s.
#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>

#include "support/fixture.h"
#include "win32/crt.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

struct CodepageTest : vqtest::StandInTest {
};

// Converts a single byte with an explicit length of 1, so no terminator is counted. The unit
// starts as 0xFFFF, which the test below expects for no byte, so a call that wrote nothing would
// show.
wchar_t Unit(unsigned char c) {
  wchar_t unit = 0xFFFF;
  char b = (char)c;
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, &b, 1, &unit, 1), 1);
  return unit;
}

TEST_F(CodepageTest, CodePageZeroIsWindows1252) {
  // Indexed by byte - 0x80, for 0x80 to 0x9F. Five entries equal their own byte, such as 0x81: the
  // code page assigns them no character, and they pass through unchanged.
  const wchar_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                           0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                           0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  for (int c = 0; c < 256; ++c) {
    // Outside that range the unit equals the byte: 0xE9 gives 0x00E9, while 0x80 takes entry 0,
    // 0x20AC.
    wchar_t expect = (c >= 0x80 && c <= 0x9F) ? k80[c - 0x80] : (wchar_t)c;
    EXPECT_EQ(Unit((unsigned char)c), expect) << "byte " << c;
  }
}

TEST_F(CodepageTest, MultiByteToWideCharSizesAndFailures) {
  wchar_t out[8];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);  // with the terminator
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, out, 8), 4);
  EXPECT_EQ(std::wstring(out), L"abc");
  // An explicit length of 3 needs three units and no terminator; two are too few, and the call
  // fails instead of returning a shortened count.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, out, 2), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 1, out, 1), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", 0, out, 1), 0);
  EXPECT_EQ(MultiByteToWideChar(437, 0, "a", 1, out, 1), 0);  // no other code page
}

TEST_F(CodepageTest, MbstowcsSConvertsThroughTheSameTableAndAlwaysTerminates) {
  wchar_t out[8];
  size_t n = 99;
  EXPECT_EQ(mbstowcs_s(&n, out, 8, "Ab\x80\xE9", 4), 0);
  // The count includes the terminator: four bytes converted and one zero.
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(std::wstring(out), L"Ab\u20AC\u00E9");
  EXPECT_EQ(mbstowcs_s(&n, out, 8, "Marrowkin", 3), 0);  // count bounds the source
  EXPECT_EQ(std::wstring(out), L"Mar");
  // The count of 100 runs far past the source, yet conversion stops at its terminator: five
  // letters and the zero make 6.
  EXPECT_EQ(mbstowcs_s(&n, out, 8, "short", 100), 0);    // so does its terminator
  EXPECT_EQ(n, 6u);
  // Too small a buffer gives no partial text: the output is emptied and the count set to 0.
  EXPECT_EQ(mbstowcs_s(&n, out, 4, "four", 4), ERANGE);  // four and a terminator do not fit in four
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(mbstowcs_s(&n, out, 0, "x", 1), EINVAL);
  EXPECT_EQ(mbstowcs_s(&n, nullptr, 4, "x", 1), EINVAL);
  EXPECT_EQ(mbstowcs_s(&n, out, 4, nullptr, 1), EINVAL);
  EXPECT_EQ(out[0], 0);
  // The count pointer is optional; the conversion succeeds without it.
  EXPECT_EQ(mbstowcs_s(nullptr, out, 4, "ok", 2), 0);
}

}  // namespace
