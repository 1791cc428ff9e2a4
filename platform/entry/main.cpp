// The program's main: starts in the folder that holds the executable and its data files, picks SDL's
// dummy drivers when a headless run is asked for (VQ_HEADLESS=1), calls the game's WinMain and shuts
// SDL down after it.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "win32/entry.h"
#include "win32/shared.h"
#include "win32/user.h"

namespace {

// Its address is the instance handle: opaque, non-null and fixed for the run.
struct Instance {
  int unused;
} g_instance;

void EnterExecutableFolder() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  exe[n] = 0;
  std::string dir(exe);
  dir.erase(dir.rfind('/') == 0 ? 1 : dir.rfind('/'));
  if (chdir(dir.c_str()) != 0) perror(dir.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  EnterExecutableFolder();
  plat::ApplyHeadlessPolicy();
  SDL_SetMainReady();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  int rc = WinMain(reinterpret_cast<HINSTANCE>(&g_instance), nullptr, &commandLine[0], SW_SHOW);
  SDL_Quit();
  return rc;
}
