// The game's entry point, which the platform's main calls. The game defines it.
#pragma once

#include "win32/types.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
