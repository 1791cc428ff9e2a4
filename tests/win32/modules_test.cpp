// The built-in module loader: lookup by name, reference counts and the hiding controls.
#include "win32/modules.h"

#include <gtest/gtest.h>

namespace {

struct ModulesTest : ::testing::Test {
  // Tests here leave modules loaded and a symbol hidden, and the loader's state is shared by the
  // whole process, so it is reset after each one.
  void TearDown() override { plat::ResetModules(); }
};

TEST_F(ModulesTest, FindsBuiltinModulesCaseInsensitivelyAndCountsLoads) {
  HMODULE a = LoadLibraryA("d3d8.dll");
  HMODULE b = LoadLibraryA("D3D8.DLL");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  // Both spellings raise one shared count, so two loads need two frees.
  EXPECT_EQ(plat::ModuleRefCount("d3d8.dll"), 2);
  EXPECT_NE(LoadLibraryA("bass.dll"), a);
  EXPECT_EQ(LoadLibraryA("user32.dll"), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_TRUE(FreeLibrary(b));
  // A third free fails and the count stays at 0 instead of going below it.
  EXPECT_FALSE(FreeLibrary(a));  // already released
  EXPECT_EQ(plat::ModuleRefCount("d3d8.dll"), 0);
}

TEST_F(ModulesTest, HiddenModuleFailsAndForeignHandlesAreRefused) {
  plat::HideModule("bass.dll", true);
  EXPECT_EQ(LoadLibraryA("Bass.dll"), nullptr);
  plat::HideModule("bass.dll", false);
  EXPECT_NE(LoadLibraryA("bass.dll"), nullptr);

  int local = 0;
  // The address of a local is a non-null handle that the loader never gave out.
  HMODULE foreign = reinterpret_cast<HMODULE>(&local);
  EXPECT_EQ(GetProcAddress(foreign, "Direct3DCreate8"), nullptr);
  EXPECT_FALSE(FreeLibrary(foreign));
  EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST_F(ModulesTest, UnknownOrHiddenSymbolsAreNull) {
  HMODULE m = LoadLibraryA("d3d8.dll");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetProcAddress(m, "NoSuchEntry"), nullptr);
  EXPECT_EQ(GetProcAddress(m, nullptr), nullptr);
  // The symbol is hidden after the module was loaded, so the lookup must honour it even through a
  // handle already held.
  plat::HideSymbol("D3D8.dll", "Direct3DCreate8", true);
  EXPECT_EQ(GetProcAddress(m, "Direct3DCreate8"), nullptr);
}

}  // namespace
