// The whole Win32 stand-in in one include, as a windows.h would give it.
#pragma once

#include "win32/crt.h"
#include "win32/kernel.h"
#include "win32/modules.h"
#include "win32/shell.h"
#include "win32/types.h"
#include "win32/user.h"
