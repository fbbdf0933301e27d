// Message boxes: a modal GTK message dialog, or standard error when there is no display.
#pragma once

#include <functional>
#include <string>

#include "platform/win32/wintypes.h"

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONHAND = MB_ICONERROR;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONMASK = 0x000000F0;

// Returns the button pressed: IDOK (also when an OK-only box is closed), IDCANCEL,
// IDYES or IDNO.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

// --- Layer helpers (not Win32 calls) ---

struct MessageBoxRecord {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT type;
};

// While set, message boxes are handed to the recorder, whose result MessageBoxW returns,
// instead of being shown. When SCENEWEAVER_MESSAGEBOX_LOG names a file, each box is
// appended to it as one line "<type in hex>\t<caption>\t<text>" (line breaks in the text
// written as \n) and answered with IDOK.
void SetMessageBoxRecorder(std::function<int(const MessageBoxRecord&)> recorder);
