// The process's current directory as wide text: GetCurrentDirectoryW and SetCurrentDirectoryW.
#include <cerrno>
#include <cwchar>
#include <unistd.h>
#include <vector>

#include "win32/internal.h"

using namespace plat;

// Like Windows: the length without the terminator, or, when the buffer is too small, the size needed
// with the terminator and the buffer untouched.
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
  std::vector<char> path(4096);
  while (!getcwd(path.data(), path.size())) {
    if (errno != ERANGE) {
      win32::SetLastError(win32::ErrorFromErrno(errno));
      return 0;
    }
    path.resize(path.size() * 2);
  }
  std::wstring wide = win32::WideFromUtf8(path.data());
  if (!buffer || wide.size() + 1 > bufferLength) return (DWORD)(wide.size() + 1);
  wmemcpy(buffer, wide.c_str(), wide.size() + 1);
  return (DWORD)wide.size();
}

// An empty path fails and leaves the directory where it was.
BOOL SetCurrentDirectoryW(LPCWSTR path) {
  if (!path || !*path) {
    win32::SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (chdir(win32::PathFromWide(path).c_str()) != 0) {
    win32::SetLastError(win32::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}
