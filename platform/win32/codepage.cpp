// Narrow to wide text through code page 0, which is Windows-1252 here: MultiByteToWideChar and the
// CRT's mbstowcs_s. 0x80-0x9F follow the 1252 table; its five unassigned bytes keep their C1 value so
// that a unit is always produced; everything else is Latin-1.
#include <cerrno>

#include "win32/crt.h"
#include "win32/internal.h"

namespace plat {
namespace win32 {
namespace {

const wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

wchar_t WideFromCp1252(unsigned char c) { return (c >= 0x80 && c <= 0x9F) ? kCp1252High[c - 0x80] : (wchar_t)c; }

}  // namespace win32
}  // namespace plat

using namespace plat;

#define CP_WINDOWS_1252 1252

// srcLength -1 converts up to and including the terminator; dstLength 0 asks for the size needed.
int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR src, int srcLength, LPWSTR dst, int dstLength) {
  if (!src || srcLength == 0 || dstLength < 0 || (dstLength > 0 && !dst) ||
      (codePage != CP_ACP && codePage != CP_WINDOWS_1252)) {
    win32::SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = 0;
  if (srcLength < 0) {
    while (src[n]) ++n;
    ++n;
  } else {
    n = (size_t)srcLength;
  }
  if (dstLength == 0) return (int)n;
  if (n > (size_t)dstLength) {
    win32::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (size_t i = 0; i < n; ++i) dst[i] = win32::WideFromCp1252((unsigned char)src[i]);
  return (int)n;
}

errno_t mbstowcs_s(size_t* converted, wchar_t* dst, size_t dstCount, const char* src, size_t count) {
  if (converted) *converted = 0;
  if (!dst || !src || dstCount == 0) {
    if (dst && dstCount) dst[0] = 0;
    return EINVAL;
  }
  size_t n = 0;
  while (n < count && src[n]) ++n;
  if (n + 1 > dstCount) {
    dst[0] = 0;
    return ERANGE;
  }
  for (size_t i = 0; i < n; ++i) dst[i] = win32::WideFromCp1252((unsigned char)src[i]);
  dst[n] = 0;
  if (converted) *converted = n + 1;
  return 0;
}
