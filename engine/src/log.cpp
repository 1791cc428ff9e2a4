// The engine's log file and the device's per-user folder: a write-only file written through to the
// disk, the one global log every engine module reports to, and its header.
#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "device.h"
#include "win32/win32.h"

namespace vq {

namespace {

cFile g_log;

}  // namespace

bool cFile::OpenForWrite(const char* name) {
  // A handle still open would otherwise leak and hold its file.
  Close();
  handle = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH, nullptr);
  return IsOpen();
}

void cFile::Close() {
  if (!IsOpen()) return;
  CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

bool cFile::IsOpen() const { return handle != INVALID_HANDLE_VALUE; }

void cFile::WriteString(const char* text) const {
  if (!IsOpen()) return;
  DWORD written = 0;
  WriteFile(handle, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

void cFile::WriteLine(const char* text) const {
  char line[256];
  const size_t length = strnlen(text, 254);
  std::memcpy(line, text, length);
  line[length] = '\n';
  line[length + 1] = '\0';
  WriteString(line);
}

bool LogOpen(const char* name) { return g_log.OpenForWrite(name); }

void LogClose() { g_log.Close(); }

void LogWrite(const char* text) { g_log.WriteString(text); }

void LogError(const char* message) { g_log.WriteLine(message); }

void LogPrintf(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_log.WriteString(text);
}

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
