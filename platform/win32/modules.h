// Built-in modules: LoadLibraryA finds a stand-in ("d3d8.dll", "bass.dll") by name in the table of
// built-in modules, and GetProcAddress hands out its entry points by name. Nothing is loaded from disk.
// This stand-in knows none of the modules: each stand-in defines its own (its exports.cpp), and
// platform/builtin_modules.cpp, linked into every program, lists them.
#pragma once

#include "win32/types.h"

namespace plat {

struct ModuleExport {
  const char* name;
  FARPROC proc;
};

struct BuiltinModule {
  const char* name;  // as LoadLibraryA is asked for it, compared case-insensitively
  const ModuleExport* exports;
  size_t count;
};

// The table of built-in modules (platform/builtin_modules.cpp), at most kMaxBuiltinModules.
constexpr size_t kMaxBuiltinModules = 8;
extern const BuiltinModule* const kBuiltinModules[];
extern const size_t kBuiltinModuleCount;

template <typename F>
FARPROC ExportOf(F f) {
  return reinterpret_cast<FARPROC>(f);
}

// Test controls: a hidden module fails LoadLibraryA, a hidden symbol fails GetProcAddress.
void HideModule(const char* name, bool hidden);
void HideSymbol(const char* module, const char* symbol, bool hidden);
int ModuleRefCount(const char* name);  // loads not yet freed
void ResetModules();

}  // namespace plat

HMODULE LoadLibraryA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
