// Built-in modules: LoadLibraryA finds our stand-ins ("d3d8.dll", "bass.dll") by name in a table,
// and GetProcAddress hands out their entry points by name. Nothing is loaded from disk.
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

// Each stand-in defines its table in its own folder; builtin_modules.cpp lists them.
extern const BuiltinModule kD3D8Module;
extern const BuiltinModule kBassModule;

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
