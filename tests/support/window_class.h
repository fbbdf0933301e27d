// Plain window classes for tests, each registered once per process.
#pragma once

#include <set>
#include <string>

#include "platform/win32/winuser.h"

// Registers a class of this name running proc, unless that is done; returns the name.
inline LPCWSTR TestWindowClass(LPCWSTR name, WNDPROC proc) {
  static std::set<std::u16string> registered;
  if (!registered.count(name)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    if (RegisterClassW(&wc)) registered.insert(name);
  }
  return name;
}
