// System information for the log header: the running kernel's version as GetVersionExA and the
// physical memory as GlobalMemoryStatus, each with a test override.
#include <cstdio>
#include <cstring>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "win32/internal.h"
#include "win32/testing.h"

namespace plat {
namespace {

// Fills the caller's structures from the overrides in g_sys where they are set, and otherwise from
// the kernel, asked afresh on each call. Version and memory have separate flags, so a test can fix
// one and leave the other real. An override holds until ResetSysInfo puts back a default state.
struct SysInfoState {
  bool versionSet = false;
  DWORD major = 0, minor = 0, build = 0;
  bool memorySet = false;
  SIZE_T total = 0, avail = 0;
} g_sys;

// A /proc/meminfo field in bytes, or 0 when absent.
SIZE_T MemInfoField(const char* name) {
  FILE* f = fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  SIZE_T value = 0;
  size_t len = strlen(name);
  while (fgets(line, sizeof line, f)) {
    unsigned long long kib = 0;
    // The colon must follow at once, so a name that only begins a longer field is passed over:
    // "Swap" doesn't match "SwapTotal:". Equal prefixes also mean the line has at least len
    // characters, so line[len] is at worst its terminator.
    if (strncmp(line, name, len) == 0 && line[len] == ':' && sscanf(line + len + 1, "%llu", &kib) == 1) {
      // The file counts in units of 1024 bytes: 2048 becomes 2097152.
      value = (SIZE_T)kib * 1024;
      break;
    }
  }
  fclose(f);
  return value;
}

}  // namespace

void SetOsVersion(DWORD major, DWORD minor, DWORD build) {
  g_sys.versionSet = true;
  g_sys.major = major;
  g_sys.minor = minor;
  g_sys.build = build;
}

void SetMemoryStatus(SIZE_T totalPhys, SIZE_T availPhys) {
  g_sys.memorySet = true;
  g_sys.total = totalPhys;
  g_sys.avail = availPhys;
}

namespace win32 {
void ResetSysInfo() { g_sys = SysInfoState(); }
}  // namespace win32
}  // namespace plat

using namespace plat;

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  // The caller must set the size field beforehand; on a mismatch nothing in the structure is
  // written.
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    win32::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  unsigned major = 0, minor = 0, build = 0;
  if (g_sys.versionSet) {
    major = g_sys.major;
    minor = g_sys.minor;
    build = g_sys.build;
  } else {
    utsname u;
    // Parsing stops at the first mismatch and the numbers not reached stay 0, so "5.15-generic"
    // gives 5, 15, 0.
    if (uname(&u) == 0) sscanf(u.release, "%u.%u.%u", &major, &minor, &build);  // "6.1.0-18-amd64"
  }
  info->dwMajorVersion = major;
  info->dwMinorVersion = minor;
  info->dwBuildNumber = build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  // Swap stays zero under a memory override, so the page file figures then equal the physical
  // ones.
  SIZE_T total, avail, swapTotal = 0, swapFree = 0;
  if (g_sys.memorySet) {
    total = g_sys.total;
    avail = g_sys.avail;
  } else {
    struct sysinfo si = {};
    sysinfo(&si);
    // The kernel's counts are in units of mem_unit bytes, hence the multiplication here and below.
    total = (SIZE_T)si.totalram * si.mem_unit;
    avail = MemInfoField("MemAvailable");
    // Without the field, free plus buffer memory stands in for it; this leaves out reclaimable
    // page cache.
    if (!avail) avail = (SIZE_T)(si.freeram + si.bufferram) * si.mem_unit;
    swapTotal = (SIZE_T)si.totalswap * si.mem_unit;
    swapFree = (SIZE_T)si.freeswap * si.mem_unit;
  }
  // The user half of a 48-bit address space, less what this process maps.
  const SIZE_T addressSpace = (SIZE_T)1 << 47;
  long pages = 0;
  if (FILE* f = fopen("/proc/self/statm", "r")) {
    // The first number in statm is the process's total mapped size in pages.
    if (fscanf(f, "%ld", &pages) != 1) pages = 0;
    fclose(f);
  }
  SIZE_T mapped = (SIZE_T)pages * (SIZE_T)sysconf(_SC_PAGESIZE);
  status->dwLength = sizeof(MEMORYSTATUS);
  // The division rounds down, so the load rounds up: 3000 available of 8000 gives 100 - 37 = 63.
  // The test avoids dividing by zero and an unsigned wrap when more is available than exists, as
  // overrides may say.
  status->dwMemoryLoad = total && avail <= total ? (DWORD)(100 - avail * 100 / total) : 0;
  status->dwTotalPhys = total;
  status->dwAvailPhys = avail;
  status->dwTotalPageFile = total + swapTotal;
  status->dwAvailPageFile = avail + swapFree;
  status->dwTotalVirtual = addressSpace;
  status->dwAvailVirtual = mapped < addressSpace ? addressSpace - mapped : 0;
}
