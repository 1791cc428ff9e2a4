// Conversions at the stand-in's boundary with POSIX: wide strings (UTF-32) to and from file-system
// bytes (UTF-8, and any other bytes kept as they are), the engine's backslash separators turned into
// slashes, mkdir -p, and the last-error value.
#include <cerrno>
#include <sys/stat.h>

#include "win32/internal.h"

namespace plat {
namespace win32 {
namespace {
DWORD g_lastError = ERROR_SUCCESS;

// Bytes of a file-system name that UTF-8 cannot carry, and the name's own backslashes, travel as
// lone low surrogates U+DC00 + byte: decoded UTF-8 never gives those, so every byte string comes back
// exactly, and a backslash the engine writes (L'\\') stays apart from one inside a name.
constexpr uint32_t kByteEscape = 0xDC00;
bool IsEscapedByte(uint32_t c) {
  return c == kByteEscape + '\\' || (c >= kByteEscape + 0x80 && c <= kByteEscape + 0xFF);
}
}  // namespace

std::string Utf8FromWide(const wchar_t* s) {
  std::string out;
  if (!s) return out;
  for (; *s; ++s) {
    uint32_t c = (uint32_t)*s;
    if (IsEscapedByte(c)) {
      out += (char)(c - kByteEscape);
      continue;
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += (char)c;
    } else if (c < 0x800) {
      out += (char)(0xC0 | (c >> 6));
      out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += (char)(0xE0 | (c >> 12));
      out += (char)(0x80 | ((c >> 6) & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    } else {
      out += (char)(0xF0 | (c >> 18));
      out += (char)(0x80 | ((c >> 12) & 0x3F));
      out += (char)(0x80 | ((c >> 6) & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring WideFromUtf8(const std::string& s) {
  std::wstring out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = (unsigned char)s[i];
    size_t extra = (b >= 0xC2 && b < 0xE0) ? 1 : (b >= 0xE0 && b < 0xF0) ? 2 : (b >= 0xF0 && b < 0xF5) ? 3 : 0;
    uint32_t c = b & (0x3F >> extra);
    bool ok = extra > 0;
    for (size_t k = 1; ok && k <= extra; ++k) {
      if (i + k >= s.size() || ((unsigned char)s[i + k] & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | ((unsigned char)s[i + k] & 0x3F);
    }
    const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (ok && (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (ok) {
      out += (wchar_t)c;
      i += extra + 1;
    } else {
      out += (wchar_t)(b < 0x80 && b != '\\' ? b : kByteEscape + b);
      ++i;
    }
  }
  return out;
}

std::string PathFromNarrow(const char* path) {
  std::string p(path ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

std::string PathFromWide(const wchar_t* path) {
  std::wstring p(path ? path : L"");
  for (wchar_t& c : p)
    if (c == L'\\') c = L'/';
  return Utf8FromWide(p.c_str());
}

void SetLastError(DWORD error) { g_lastError = error; }

DWORD ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EBADF: return ERROR_INVALID_HANDLE;
    default: return ERROR_INVALID_PARAMETER;
  }
}

bool MakeDirectories(const std::string& path, bool* existed) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (existed) *existed = true;
    if (!S_ISDIR(st.st_mode)) errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
  }
  if (existed) *existed = false;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace win32
}  // namespace plat

DWORD GetLastError() { return plat::win32::g_lastError; }
