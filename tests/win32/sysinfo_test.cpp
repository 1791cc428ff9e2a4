// The OS version and memory status the log header prints: the running kernel's and the machine's,
// unless a test sets them.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include "support/fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

struct SysinfoTest : vqtest::StandInTest {};

TEST_F(SysinfoTest, VersionIsTheRunningKernelsAndOverridable) {
  OSVERSIONINFOA v = {};
  // The caller must set the size before the call; the last check shows that a size of 100 is
  // refused.
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionExA(&v));
  utsname u;
  ASSERT_EQ(uname(&u), 0);
  char expect[64];
  snprintf(expect, sizeof expect, "%u.%u.%u", v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber);
  // Searching back from position 0 tests for a prefix, so a suffix in the release is ignored:
  // "5.15.0-91-generic" matches "5.15.0".
  EXPECT_EQ(std::string(u.release).rfind(expect, 0), 0u) << u.release << " vs " << expect;
  EXPECT_EQ(v.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
  plat::SetOsVersion(6, 1, 7601);
  ASSERT_TRUE(GetVersionExA(&v));
  EXPECT_EQ(v.dwMajorVersion, 6u);
  EXPECT_EQ(v.dwMinorVersion, 1u);
  EXPECT_EQ(v.dwBuildNumber, 7601u);
  v.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExA(&v));
}

TEST_F(SysinfoTest, MemoryStatusIsPhysicalMemoryAndOverridable) {
  MEMORYSTATUS m = {};
  GlobalMemoryStatus(&m);
  struct sysinfo si;
  ASSERT_EQ(sysinfo(&si), 0);
  EXPECT_EQ(m.dwLength, sizeof m);
  // The kernel reports memory in units of mem_unit bytes, so the product is the size in bytes.
  EXPECT_EQ(m.dwTotalPhys, (SIZE_T)si.totalram * si.mem_unit);
  // Free memory can change between two calls, so it is held to a range and not to an exact figure.
  EXPECT_GT(m.dwAvailPhys, 0u);
  EXPECT_LE(m.dwAvailPhys, m.dwTotalPhys);
  EXPECT_LE(m.dwMemoryLoad, 100u);
  // The cast comes before the shift because 8 << 30 does not fit an int. 8 GiB divided by 1024 is
  // 8388608, and 3 GiB gives 3145728.
  plat::SetMemoryStatus((SIZE_T)8 << 30, (SIZE_T)3 << 30);
  GlobalMemoryStatus(&m);
  EXPECT_EQ(m.dwTotalPhys / 1024, 8388608u);  // more than 4 GiB: no 32-bit cap
  EXPECT_EQ(m.dwAvailPhys / 1024, 3145728u);
}

}  // namespace
