// The engine's log file: a write-only file written through to the disk, and the one global log every
// engine module reports to.
#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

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

}  // namespace vq
