// Drawing into windows with device contexts: painting, brushes, rectangles and text.
//
// A device context draws into a window-sized RGB image that each window keeps between
// paints, through a clip region. EndPaint and ReleaseDC show the image on the window.
#pragma once

#include "platform/win32/wintypes.h"

#define RGB(r, g, b)                                                     \
  (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c) & 0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;

// System colours; (HBRUSH)(COLOR_x + 1) names the brush of that colour.
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Region kinds returned by clipping calls.
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// DrawTextW formats.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;

// Clip = the invalid rectangle, which is validated; a pending erase sends
// WM_ERASEBKGND first (fErase is TRUE when no procedure erased). NULL for a window that
// is not ours.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// A context on the whole client area; ReleaseDC shows what was drawn.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);

HGDIOBJ GetStockObject(int i);
HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ ho);

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
// A one-pixel border just inside the rectangle.
int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
// Removes the rectangle from the clip region; returns the kind of region left.
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
int SetBkMode(HDC hdc, int mode);

// Returns the height of the text in pixels (0 on failure). With DT_CALCRECT nothing is
// drawn and lprc->bottom becomes top + height (right as well for unwrapped text).
int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);

// The colour of one pixel; CLR_INVALID outside the image.
COLORREF GetPixel(HDC hdc, int x, int y);

// --- Layer helpers (not Win32 calls) ---

// A context on an image of its own, for drawing without a window. Freed by DeleteDC.
HDC CreateImageDC(int width, int height);
BOOL DeleteDC(HDC hdc);

// While a Direct3D device presents into a window, painting updates the window's image
// but does not show it. The device layer sets this when it takes and gives back a window.
void SetWindowOwnedByDevice(HWND hWnd, bool owned);
bool IsWindowOwnedByDevice(HWND hWnd);

// Drops a window's image (call when the window is destroyed).
void ForgetWindowCanvas(HWND hWnd);

// The device layer has presented its own picture in the window: the image painted before
// no longer shows anything and is let go, unless a device context is drawing into it.
// A later paint starts a new, black one.
void LetGoOfPaintedImage(HWND hWnd);
// Whether the window holds a painted image now.
bool WindowHasImage(HWND hWnd);
