// Windows over SDL2: classes, creation and destruction, placement and the invalid
// region that drives WM_PAINT.
//
// A window's rectangle is its client rectangle: decorations belong to the window manager,
// so AdjustWindowRect changes nothing. A WS_CHILD window whose parent is not one of our
// windows is embedded into the X11 window with that id (preview).
#pragma once

#include <functional>

#include "platform/win32/winuser.h"

struct SDL_Surface;

ATOM RegisterClassW(const WNDCLASSW* lpWndClass);
BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);

// Full screen (WS_POPUP): borderless, always on top with WS_EX_TOPMOST. WS_CAPTION: a
// decorated window of fixed size. NULL on failure (unknown class, no video, preview
// parent missing or no X11 display), never a hang.
HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                     int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam);
// Destroys the owned windows first, then sends WM_DESTROY and closes the window.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);

// (0, 0, width, height). For a foreign X11 window (a preview parent) its size is read
// from the X server.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL ScreenToClient(HWND hWnd, POINT* lpPoint);
BOOL ClientToScreen(HWND hWnd, POINT* lpPoint);

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
BOOL IsRectEmpty(const RECT* lprc);
BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);

// The invalid region is one rectangle (the union of everything invalidated), clipped to
// the client area. hWnd NULL invalidates every window.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
// The invalid rectangle (empty when none); TRUE when there is one.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
// Sends WM_PAINT at once when the window has an invalid region.
BOOL UpdateWindow(HWND hWnd);

// For the painting layer: takes the invalid rectangle and the pending erase flag and
// validates the window. FALSE (rect empty) for an unknown window.
BOOL TakeUpdateRegion(HWND hWnd, RECT* rect, bool* erase);

// Cursors and icons are tokens: IDC_ARROW and the program's icon ids.
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);

// Where window icons come from: given the id of the class icon (LoadIconW's), returns a
// new surface that the window takes a copy of, or null. Set by the resource layer;
// without it windows keep the desktop's default icon.
void SetWindowIconSource(std::function<SDL_Surface*(WORD iconId)> source);
