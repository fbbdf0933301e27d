// Base types, handles, result codes and small records of our Win32-shaped layer.
// Text is UTF-16: WCHAR is char16_t (wchar_t is 32-bit on Linux).
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using INT = int;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BOOL = std::int32_t;
using BOOLEAN = std::uint8_t;
using FLOAT = float;
using CHAR = char;
using UCHAR = unsigned char;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT64 = std::int64_t;
using UINT64 = std::uint64_t;
using DWORD64 = std::uint64_t;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using INT_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = std::int32_t;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using BSTR = WCHAR*;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using ATOM = WORD;
using COLORREF = DWORD;

#ifndef TRUE
// Defined only when no earlier header has done so; 1 and 0 are the BOOL values the layer returns.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Distinct opaque handle types, so that one kind of handle cannot be passed for another.
#define SW_DECLARE_HANDLE(name) \
  struct name##__ { int unused; }; \
  using name = name##__*

using HANDLE = void*;
// Each handle is a pointer to its own struct, so passing an HKEY where an HWND is expected does
// not compile, while any of them still converts implicitly to HANDLE (void*).
SW_DECLARE_HANDLE(HWND);
SW_DECLARE_HANDLE(HINSTANCE);
SW_DECLARE_HANDLE(HRSRC);
SW_DECLARE_HANDLE(HMONITOR);
SW_DECLARE_HANDLE(HKEY);
SW_DECLARE_HANDLE(HDC);
SW_DECLARE_HANDLE(HICON);
SW_DECLARE_HANDLE(HBRUSH);
SW_DECLARE_HANDLE(HMENU);
SW_DECLARE_HANDLE(HFONT);
SW_DECLARE_HANDLE(HRGN);
using HMODULE = HINSTANCE;
using HGLOBAL = HANDLE;
using HCURSOR = HICON;
using HGDIOBJ = HANDLE;
using FARPROC = void (*)();

// Result codes.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
// Tests the sign: a code with its top bit set is negative as an HRESULT, so S_FALSE (1) succeeds
// and E_FAIL fails.
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
// Turns an unsigned code into the signed HRESULT by C++20's modular conversion; 0x80004005u
// becomes a negative value, which FAILED then reports.
constexpr HRESULT MAKE_HRESULT_U32(std::uint32_t v) { return static_cast<HRESULT>(v); }
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = MAKE_HRESULT_U32(0x80004005u);
constexpr HRESULT E_ABORT = MAKE_HRESULT_U32(0x80004004u);
constexpr HRESULT E_NOINTERFACE = MAKE_HRESULT_U32(0x80004002u);
constexpr HRESULT E_POINTER = MAKE_HRESULT_U32(0x80004003u);
constexpr HRESULT E_NOTIMPL = MAKE_HRESULT_U32(0x80004001u);
constexpr HRESULT E_INVALIDARG = MAKE_HRESULT_U32(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = MAKE_HRESULT_U32(0x8007000Eu);
constexpr HRESULT E_UNEXPECTED = MAKE_HRESULT_U32(0x8000FFFFu);
constexpr HRESULT CO_E_CLASSSTRING = MAKE_HRESULT_U32(0x800401F3u);
constexpr HRESULT REGDB_E_CLASSNOTREG = MAKE_HRESULT_U32(0x80040154u);

// Width is right - left and height bottom - top.
struct RECT {
  LONG left, top, right, bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
struct POINT {
  LONG x, y;
};
struct SIZE {
  LONG cx, cy;
};

// LowPart and HighPart overlay the low and high 32 bits of QuadPart only because the target is
// little-endian.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

// A 64-bit count split into two 32-bit halves, the low half first; join them as (high << 32) |
// low.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// Integer resource ids travel in a name pointer, as on Win32.
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEW(i)
// True for any pointer whose value is below 0x10000; MAKEINTRESOURCEW(10) is pointer value 10, so
// an integer id is told apart from a real string pointer.
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_DIALOG MAKEINTRESOURCEW(5)

// Bits 0-15 and 16-31 of any integer or pointer-sized value: for 0x00050003, LOWORD is 3 and
// HIWORD is 5.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xFF))
// Each half is cut to a WORD first, a going low and b high: MAKELONG(3, 5) is 0x00050003.
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(a))) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// Going through DWORD zero-extends the value into the 64-bit parameter, so MAKELPARAM(0, 0x8000)
// is 0x80000000 and not negative.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// a lands in the lowest byte, so on little-endian the four characters lie in memory in the order
// given.
#define MAKEFOURCC(a, b, c, d) \
  (static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) | \
   (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24))
