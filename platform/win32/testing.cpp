// plat::ResetAll: every concern of the Win32 stand-in back to its state at process start.
#include "win32/testing.h"

#include "win32/impl.h"
#include "win32/modules.h"

namespace plat {

void ResetAll() {
  win32::ResetFiles();
  win32::ResetClock();
  win32::ResetSysInfo();
  win32::ResetFolders();
  ResetModules();
}

}  // namespace plat
