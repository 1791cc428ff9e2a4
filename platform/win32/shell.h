// The Win32 shell surface: the user's documents folder (here the XDG per-user data folder) and
// creating a folder with its parents. Our own declarations, implemented over POSIX.
#pragma once

#include "win32/kernel.h"
#include "win32/types.h"

#define CSIDL_PERSONAL 0x0005
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0

// The documents folder: $XDG_DATA_HOME when set and absolute, else $HOME/.local/share; created when
// missing with CSIDL_FLAG_CREATE. E_FAIL without HOME, when it cannot be made, or when it does not fit
// MAX_PATH characters with its terminator. `path` must hold MAX_PATH characters.
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);

// mkdir -p; ERROR_SUCCESS, ERROR_ALREADY_EXISTS, or another error code.
int SHCreateDirectoryExW(HWND owner, LPCWSTR path, const SECURITY_ATTRIBUTES* security);
