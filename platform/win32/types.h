// Win32 integer, handle and small structure types, at Win32's widths (not LP64's), for every stand-in.
// Our own declarations: the names and values the engine is written against.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef int32_t INT;
typedef int32_t BOOL;
typedef int32_t HRESULT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uintptr_t WPARAM;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef size_t SIZE_T;
typedef uint16_t ATOM;
typedef char CHAR;
typedef wchar_t WCHAR;
typedef void VOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef DWORD* LPDWORD;

// Distinct opaque handle types, so one kind of handle cannot be passed for another.
#define VQ_DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__* name
VQ_DECLARE_HANDLE(HWND);
VQ_DECLARE_HANDLE(HINSTANCE);
VQ_DECLARE_HANDLE(HICON);
VQ_DECLARE_HANDLE(HCURSOR);
VQ_DECLARE_HANDLE(HBRUSH);
VQ_DECLARE_HANDLE(HMENU);
VQ_DECLARE_HANDLE(HMONITOR);
#undef VQ_DECLARE_HANDLE
typedef HINSTANCE HMODULE;
typedef void* HANDLE;
typedef void* HGDIOBJ;

// An entry point of unknown type; the one function type that casts to any other without a warning.
typedef void (*FARPROC)();

#define TRUE 1
#define FALSE 0

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

struct POINT {
  LONG x;
  LONG y;
};

// Layout-compatible with two POINTs: the corners can be converted as a POINT pair.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

inline WORD LOWORD(uintptr_t v) { return (WORD)(v & 0xFFFF); }
inline WORD HIWORD(uintptr_t v) { return (WORD)((v >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(int lo, int hi) { return (LPARAM)(DWORD)(((DWORD)(WORD)lo) | (((DWORD)(WORD)hi) << 16)); }
inline WPARAM MAKEWPARAM(int lo, int hi) { return (WPARAM)(DWORD)(((DWORD)(WORD)lo) | (((DWORD)(WORD)hi) << 16)); }
// The signed 16-bit words of a message parameter (client coordinates, wheel delta).
inline int GET_X_LPARAM(LPARAM lp) { return (int)(SHORT)LOWORD((uintptr_t)lp); }
inline int GET_Y_LPARAM(LPARAM lp) { return (int)(SHORT)HIWORD((uintptr_t)lp); }
inline int GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return (int)(SHORT)HIWORD(wp); }
