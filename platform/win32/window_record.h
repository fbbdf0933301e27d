// The records behind our window handles, shared by the window, message and input code.
#pragma once

#include <SDL2/SDL.h>

#include <vector>

#include "platform/win32/winuser.h"

struct WindowRecord {
  HWND hwnd = nullptr;
  SDL_Window* sdl = nullptr;
  Uint32 sdlId = 0;
  WNDPROC proc = nullptr;
  UINT classStyle = 0;
  HCURSOR cursor = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND owner = nullptr;             // top-level owner (destroyed after its owned windows)
  unsigned long foreignParent = 0;  // X11 parent of an embedded child window
  unsigned long foreignChild = 0;   // the X11 window we made inside it
  RECT invalid{};
  bool hasInvalid = false;
  bool erase = false;
  bool destroying = false;
};

// The record of a live window of ours, or null.
WindowRecord* FindWindowRecord(HWND hwnd);
WindowRecord* FindWindowBySdlId(Uint32 id);
// Handles of all live windows in creation order.
std::vector<HWND> AllWindowHandles();
// Windows that are neither children nor owned: the ones system notices go to.
std::vector<HWND> MainWindowHandles();
