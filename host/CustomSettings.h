// The application's table of extra settings, each tied to a dialog control and a stored
// value. Kinds: 0 check box (stored 0/1), 1 and 3 text (stored as text), 4 trackbar with
// a text field (stored as a number), 2 nothing (never shown, read or stored).
#pragma once

#include <array>

#include "platform/win32/wintypes.h"

struct CustomSetting {
  int kind;
  int value;  // a check box's state in its low byte
  WCHAR text[260];
  int control;
  WCHAR valueName[40];
};

class CustomSettings {
 public:
  CustomSettings();
  void Save(HKEY key) const;
  void ReadControls(HWND dialog);
  void WriteControls(HWND dialog) const;

  std::array<CustomSetting, 3> items;
};
