// The table of built-in modules that LoadLibraryA searches: every stand-in a program can load by name.
// It lies above the stand-ins, so the Win32 stand-in names none of the ones built on it.
#include "win32/modules.h"

namespace plat {

extern const BuiltinModule kD3D8Module;  // d3d8/exports.cpp
extern const BuiltinModule kBassModule;  // bass/exports.cpp

const BuiltinModule* const kBuiltinModules[] = {&kD3D8Module, &kBassModule};
extern const size_t kBuiltinModuleCount = sizeof(kBuiltinModules) / sizeof(kBuiltinModules[0]);
static_assert(sizeof(kBuiltinModules) / sizeof(kBuiltinModules[0]) <= kMaxBuiltinModules, "raise kMaxBuiltinModules");

}  // namespace plat
