// The one C runtime function of Windows' secure family that glibc lacks: mbstowcs_s.
#pragma once

#include <cstddef>

typedef int errno_t;

// Converts up to `count` bytes of `src` (fewer when its terminator comes first) into `dst` of `dstCount`
// wide characters, byte by byte with the Windows-1252 table of code page 0, and terminates it.
// `converted` (may be null) receives the characters written, terminator included. Returns 0; EINVAL for
// null pointers or a zero dstCount; ERANGE when the text and its terminator do not fit (dst is then
// an empty string and *converted 0).
errno_t mbstowcs_s(size_t* converted, wchar_t* dst, size_t dstCount, const char* src, size_t count);
