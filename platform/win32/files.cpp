// Files over POSIX: CreateFileA (write-through as O_DSYNC), ReadFile, WriteFile, FlushFileBuffers,
// CloseHandle, DeleteFileA and MoveFileExA, with the test fault that refuses an open by file name.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/internal.h"
#include "win32/testing.h"

namespace plat {
namespace {

// Maps made-up HANDLE values to POSIX descriptors in the shared g_files. CreateFileA adds an
// entry, ReadFile, WriteFile and FlushFileBuffers look it up, and CloseHandle removes it. Failures
// leave a Win32 code through SetLastError, in most calls by way of Fail. The test faults are
// consulted in CreateFileA alone, so a handle that is already open keeps working.
struct FileState {
  std::map<HANDLE, int> open;          // our handles and their descriptors
  uintptr_t nextHandle = 0x100;        // small, aligned and never INVALID_HANDLE_VALUE
  std::map<std::string, DWORD> faults;  // last path component -> access that fails
} g_files;

// Splits at `/` only, so the path must have been through PathFromNarrow first: "save/a.cfg" gives
// "a.cfg".
std::string LastComponent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Stored descriptors are never negative, so -1 marks a handle that is unknown or already closed.
int DescriptorOf(HANDLE h) {
  auto it = g_files.open.find(h);
  return it == g_files.open.end() ? -1 : it->second;
}

BOOL Fail(DWORD error) {
  win32::SetLastError(error);
  return FALSE;
}

}  // namespace

// The key is compared with the last path component, so a name given with its folder would not
// match. A second call replaces the mask, and 0 removes the fault.
void SetFileOpenFails(const char* fileName, DWORD access) {
  std::string name = win32::PathFromNarrow(fileName);
  if (access) g_files.faults[name] = access;
  else g_files.faults.erase(name);
}

namespace win32 {
// The descriptors are closed first, because replacing the map would only forget them.
void ResetFiles() {
  for (auto& f : g_files.open) close(f.second);
  g_files = FileState();
}
}  // namespace win32
}  // namespace plat

using namespace plat;

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  if (!name || !*name || !(access & (GENERIC_READ | GENERIC_WRITE))) {
    win32::SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = win32::PathFromNarrow(name);
  auto fault = g_files.faults.find(LastComponent(path));
  // One shared bit is enough: a GENERIC_WRITE fault refuses a read-write open but lets a read-only
  // one through. Refusing before open() means nothing is created or truncated.
  if (fault != g_files.faults.end() && (fault->second & access)) {
    win32::SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // The POSIX access modes are separate values, not bits to combine: O_RDONLY | O_WRONLY is not
  // O_RDWR.
  int o = (access & GENERIC_READ) && (access & GENERIC_WRITE) ? O_RDWR : (access & GENERIC_WRITE) ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    case CREATE_NEW: o |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: o |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: o |= O_CREAT; break;
    case TRUNCATE_EXISTING: o |= O_TRUNC; break;
    default: win32::SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  if (flags & FILE_FLAG_WRITE_THROUGH) o |= O_DSYNC;
  int fd = open(path.c_str(), o | O_CLOEXEC, 0644);
  if (fd < 0) {
    win32::SetLastError(win32::ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // open() accepts a folder when only reading is asked for, so the type has to be checked
  // afterwards.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // Windows does not open folders as files
    close(fd);
    win32::SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = reinterpret_cast<HANDLE>(g_files.nextHandle);
  // Numbers are not reused before ResetFiles, so a stale handle cannot reach a newer file.
  g_files.nextHandle += 4;
  g_files.open[h] = fd;
  win32::SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED) {
  if (read) *read = 0;
  int fd = DescriptorOf(file);
  if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
  if (!buffer && toRead) return Fail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  // read() may return less than asked, so the loop goes on until the request is filled or the file
  // ends. Asking for 10 bytes with 6 left returns TRUE and a count of 6.
  while (done < toRead) {
    ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (read) *read = done;
      return Fail(win32::ErrorFromErrno(errno));
    }
    if (n == 0) break;
    done += (DWORD)n;
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED) {
  if (written) *written = 0;
  int fd = DescriptorOf(file);
  if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
  if (!buffer && toWrite) return Fail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  while (done < toWrite) {
    ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as a failure, or the loop would never end. The caller still learns
    // how much was written.
    if (n <= 0) {
      if (written) *written = done;
      return Fail(n < 0 ? win32::ErrorFromErrno(errno) : ERROR_ACCESS_DENIED);
    }
    done += (DWORD)n;
  }
  if (written) *written = done;
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  int fd = DescriptorOf(file);
  if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
  return fsync(fd) == 0 ? TRUE : Fail(win32::ErrorFromErrno(errno));
}

BOOL CloseHandle(HANDLE object) {
  auto it = g_files.open.find(object);
  if (it == g_files.open.end()) return Fail(ERROR_INVALID_HANDLE);
  close(it->second);
  g_files.open.erase(it);
  return TRUE;
}

BOOL DeleteFileA(LPCSTR name) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  return unlink(win32::PathFromNarrow(name).c_str()) == 0 ? TRUE : Fail(win32::ErrorFromErrno(errno));
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  if (!from || !to) return Fail(ERROR_INVALID_PARAMETER);
  std::string src = win32::PathFromNarrow(from), dst = win32::PathFromNarrow(to);
  struct stat st;
  // rename() silently replaces an existing file, so the check comes first. lstat also finds a
  // dangling symbolic link.
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && lstat(dst.c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS);
  if (rename(src.c_str(), dst.c_str()) != 0) return Fail(win32::ErrorFromErrno(errno));
  if (flags & MOVEFILE_WRITE_THROUGH) {
    // The rename is durable once the folder holding the new name is on disk.
    size_t slash = dst.rfind('/');
    // "save/a.dat" gives "save", "a.dat" gives "." and "/a.dat" gives "/".
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dst.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
  }
  return TRUE;
}
