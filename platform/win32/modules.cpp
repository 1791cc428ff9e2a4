// The module loader over the table of built-in modules, with the test controls that hide modules or symbols.
#include "win32/modules.h"

#include <set>
#include <string>
#include <strings.h>

namespace plat {
namespace {

// Tracks a load count for each slot of the built-in table and two sets of hidden names.
// LoadLibraryA turns a name into a slot address and raises its count, GetProcAddress serves a
// handle only while that count is above zero, and FreeLibrary lowers it. Hidden names are checked
// at each call, so hiding a module stops later loads but leaves handles already given out working.
struct ModuleState {
  int refs[kMaxBuiltinModules] = {};
  std::set<std::string> hiddenModules;               // lower-case names
  std::set<std::string> hiddenSymbols;               // "module\nsymbol", module lower-case
} g_state;

std::string Lower(const char* s) {
  std::string r(s ? s : "");
  for (char& c : r) c = (char)((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return r;
}

int IndexOfName(const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < kBuiltinModuleCount; ++i)
    if (strcasecmp(kBuiltinModules[i]->name, name) == 0) return (int)i;
  return -1;
}

// A module handle is the address of its slot in the table, so a foreign pointer is recognised.
int IndexOfHandle(HMODULE h) {
  for (size_t i = 0; i < kBuiltinModuleCount; ++i)
    if (reinterpret_cast<HMODULE>(const_cast<BuiltinModule**>(&kBuiltinModules[i])) == h) return (int)i;
  return -1;
}

}  // namespace

void HideModule(const char* name, bool hidden) {
  if (hidden) g_state.hiddenModules.insert(Lower(name));
  else g_state.hiddenModules.erase(Lower(name));
}

void HideSymbol(const char* module, const char* symbol, bool hidden) {
  // The newline keeps the two names apart, and the symbol keeps its case because exports are
  // compared exactly: "D3D8.dll" and "Foo" give "d3d8.dll\nFoo".
  std::string key = Lower(module) + "\n" + (symbol ? symbol : "");
  if (hidden) g_state.hiddenSymbols.insert(key);
  else g_state.hiddenSymbols.erase(key);
}

int ModuleRefCount(const char* name) {
  int i = IndexOfName(name);
  return i < 0 ? 0 : g_state.refs[i];
}

// Handles from before stay recognisable, but with their counts at zero they are refused until the
// module is loaded again.
void ResetModules() { g_state = ModuleState(); }

}  // namespace plat

using namespace plat;

HMODULE LoadLibraryA(LPCSTR name) {
  int i = IndexOfName(name);
  // A null name already gave -1, so it ends here.
  if (i < 0 || g_state.hiddenModules.count(Lower(name))) return nullptr;
  ++g_state.refs[i];
  return reinterpret_cast<HMODULE>(const_cast<BuiltinModule**>(&kBuiltinModules[i]));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  int i = IndexOfHandle(module);
  if (i < 0 || !name || g_state.refs[i] == 0) return nullptr;
  const BuiltinModule* m = kBuiltinModules[i];
  // The key uses the table's name, lower-cased as in HideSymbol, so the spelling used to load the
  // module doesn't matter.
  if (g_state.hiddenSymbols.count(Lower(m->name) + "\n" + name)) return nullptr;
  for (size_t k = 0; k < m->count; ++k)
    if (std::string(m->exports[k].name) == name) return m->exports[k].proc;
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  int i = IndexOfHandle(module);
  // A free without a matching load fails, which keeps the count from going negative.
  if (i < 0 || g_state.refs[i] == 0) return FALSE;
  --g_state.refs[i];
  return TRUE;
}
