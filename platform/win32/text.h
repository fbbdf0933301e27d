// UTF-16 text at the edges: conversion to and from UTF-8 (the encoding of every Linux
// call), the ANSI code page conversion, and a small bounded formatter for wide text.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/win32/wintypes.h"

// UTF-16 -> UTF-8. A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 -> UTF-16. Every invalid, overlong, surrogate-encoding or truncated sequence
// becomes one U+FFFD per offending byte run (never a crash, never lost following text).
std::u16string Utf8ToUtf16(std::string_view text);

// Length of a NUL-terminated UTF-16 text; 0 for null.
std::size_t WideLength(LPCWSTR text);

// The ANSI code page of our programs is UTF-8.
inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;

// Decodes source (cbMultiByte bytes, or up to and including its NUL when -1) into dest.
// cchWideChar 0: returns the units needed. Otherwise returns the units written; when
// dest is too small it is filled with as much whole text as fits (NUL-terminated when
// the source's NUL was part of the count) and 0 is returned. Unknown code page, null
// source or a negative size other than -1 -> 0.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);

// One argument of FormatW: an integer, a floating value or UTF-16 text.
class FormatArg {
 public:
  enum class Kind { kSigned, kUnsigned, kDouble, kText };
  FormatArg(int v) : kind_(Kind::kSigned), i_(v) {}
  FormatArg(long v) : kind_(Kind::kSigned), i_(v) {}
  FormatArg(long long v) : kind_(Kind::kSigned), i_(v) {}
  FormatArg(unsigned v) : kind_(Kind::kUnsigned), u_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::kUnsigned), u_(v) {}
  FormatArg(unsigned long long v) : kind_(Kind::kUnsigned), u_(v) {}
  FormatArg(double v) : kind_(Kind::kDouble), d_(v) {}
  FormatArg(LPCWSTR v) : kind_(Kind::kText), text_(v ? std::u16string_view(v) : u"(null)") {}
  FormatArg(std::u16string_view v) : kind_(Kind::kText), text_(v) {}
  FormatArg(const std::u16string& v) : kind_(Kind::kText), text_(v) {}

  Kind kind() const { return kind_; }
  long long AsSigned() const;
  unsigned long long AsUnsigned() const;
  double AsDouble() const;
  std::u16string_view text() const { return text_; }

 private:
  Kind kind_;
  long long i_ = 0;
  unsigned long long u_ = 0;
  double d_ = 0;
  std::u16string_view text_;
};

// printf-style formatting of wide text with the forms %d %i %u %x %X %s %c %f and %%,
// each with optional '-' or '0' flags, a width and a precision ("%.02f", "%5d"). The
// format is the only text interpreted; arguments are never read as formats. A conversion
// without a matching argument, or one this formatter does not know, is copied as it
// stands. Numbers convert between kinds as needed; text given for a number prints as
// the text.
std::u16string FormatWideArgs(std::u16string_view format, std::initializer_list<FormatArg> args);

// Writes the formatted text into buffer (capacity units including the NUL), truncated
// to capacity - 1 units and always NUL-terminated when capacity > 0. Returns the number
// of units written, not counting the NUL.
int FormatWideInto(LPWSTR buffer, std::size_t capacity, std::u16string_view format,
                   std::initializer_list<FormatArg> args);

template <class... Args>
std::u16string FormatW(std::u16string_view format, const Args&... args) {
  return FormatWideArgs(format, {FormatArg(args)...});
}

template <class... Args>
int FormatWTo(LPWSTR buffer, std::size_t capacity, std::u16string_view format, const Args&... args) {
  return FormatWideInto(buffer, capacity, format, {FormatArg(args)...});
}
