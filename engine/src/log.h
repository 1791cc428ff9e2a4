// The engine's log: one global write-only file, written through to disk, in the per-user folder.
#pragma once

#include "win32/types.h"

namespace vq {

// A minimal write-only file over the kernel's file calls.
class cFile {
 public:
  bool OpenForWrite(const char* name);
  void Close();
  void WriteString(const char* text) const;
  void WriteLine(const char* text) const;  // at most 254 characters are kept, then "\n"
  bool IsOpen() const;

  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
};

bool LogOpen(const char* name);
void LogClose();
void LogWrite(const char* text);  // raw, no line end added
void LogError(const char* message);  // one line
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vq
