// Shell folders: SHGetFolderPathW's documents folder, which is the XDG per-user data folder, and
// SHCreateDirectoryExW as mkdir -p, with the test overrides that move or fail the documents folder.
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <sys/stat.h>

#include "win32/internal.h"
#include "win32/shell.h"
#include "win32/testing.h"

namespace plat {
namespace {

struct FolderState {
  bool overridden = false;
  std::string path;
  bool fails = false;
} g_folders;

// Empty when there is no home to derive it from.
std::string DataHome() {
  if (g_folders.overridden) return g_folders.path;
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;  // a relative value is invalid by the XDG rules
  const char* home = getenv("HOME");
  if (!home || !*home) return std::string();
  std::string p = home;
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  return p + "/.local/share";
}

}  // namespace

void SetDocumentsFolder(const wchar_t* path) {
  g_folders.overridden = path != nullptr;
  g_folders.path = path ? win32::PathFromWide(path) : std::string();
}

void SetDocumentsFolderFails(bool fails) { g_folders.fails = fails; }

namespace win32 {
void ResetFolders() { g_folders = FolderState(); }
}  // namespace win32
}  // namespace plat

using namespace plat;

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  path[0] = 0;
  if ((folder & 0xFF) != CSIDL_PERSONAL) return E_INVALIDARG;
  std::string dir = DataHome();
  if (g_folders.fails || dir.empty()) return E_FAIL;
  std::wstring wide = win32::WideFromUtf8(dir);
  if (wide.size() + 1 > MAX_PATH) return E_FAIL;  // the caller's buffer holds MAX_PATH characters
  struct stat st;
  if (folder & CSIDL_FLAG_CREATE) {
    if (!win32::MakeDirectories(dir, nullptr)) return E_FAIL;
  } else if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return E_FAIL;
  }
  wmemcpy(path, wide.c_str(), wide.size() + 1);
  return S_OK;
}

int SHCreateDirectoryExW(HWND, LPCWSTR path, const SECURITY_ATTRIBUTES*) {
  if (!path || !*path) return ERROR_INVALID_PARAMETER;
  bool existed = false;
  if (!win32::MakeDirectories(win32::PathFromWide(path), &existed))
    return existed ? ERROR_ALREADY_EXISTS : (int)win32::ErrorFromErrno(errno);
  return existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
}
