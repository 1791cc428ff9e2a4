// The device's per-user folder (documents folder, backslash, application name), the log opened in
// it, and the log's header.
#include <cstdio>
#include <cwchar>

#include "device.h"
#include "log.h"
#include "win32/win32.h"

namespace vq {

void cDevice::MakeUserFolder() {
  const size_t kCapacity = 512;
  wchar_t path[kCapacity];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path))) return;
  // Documents folder, backslash, name and terminator must all fit; otherwise there is no folder.
  const size_t length = wcsnlen(path, kCapacity);
  if (length + 1 + applicationName.size() + 1 > kCapacity) return;
  path[length] = L'\\';
  size_t converted = 0;
  if (mbstowcs_s(&converted, path + length + 1, kCapacity - length - 1, applicationName.c_str(),
                 applicationName.size()) != 0) {
    return;
  }
  userFolder = path;
  SHCreateDirectoryExW(nullptr, path, nullptr);
}

bool cDevice::OpenLog(const char* name) {
  // Without a saved directory there is nothing to come back to: stay where we are.
  const DWORD length = GetCurrentDirectoryW(1024, g_currentDirectory);
  const bool saved = length > 0 && length < 1024;
  if (saved) SetCurrentDirectoryW(userFolder.c_str());
  const bool opened = LogOpen(name);
  if (saved) SetCurrentDirectoryW(g_currentDirectory);
  return opened;
}

void cDevice::LogHeader() {
  SYSTEMTIME time = {};
  GetLocalTime(&time);
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  GetVersionExA(&version);
  MEMORYSTATUS memory = {};
  memory.dwLength = sizeof(MEMORYSTATUS);
  GlobalMemoryStatus(&memory);

  char header[1024];
  std::snprintf(header, sizeof header,
                "\n\tDate: %02d.%02d.%d, %02d:%02d:%02d\n\tApplication: %s\n\tOS: Linux %ld.%ld.%ld\n"
                "\tMemory: %ldK total, %ldK free\n\n",
                time.wDay, time.wMonth, time.wYear, time.wHour, time.wMinute, time.wSecond, applicationName.c_str(),
                static_cast<long>(version.dwMajorVersion), static_cast<long>(version.dwMinorVersion),
                static_cast<long>(version.dwBuildNumber), static_cast<long>(memory.dwTotalPhys / 1024),
                static_cast<long>(memory.dwAvailPhys / 1024));
  LogWrite(header);
}

}  // namespace vq
