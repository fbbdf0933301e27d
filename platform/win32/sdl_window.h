// The link between our window handles and SDL windows. Windows made by CreateWindowExW
// are registered here; the Direct3D layer finds the SDL window of a device's HWND.
#pragma once

#include "platform/win32/wintypes.h"

struct SDL_Window;

// The SDL window behind hwnd, or null when hwnd names no window of ours.
SDL_Window* SdlWindowFromHwnd(HWND hwnd);

// The handle of an SDL window; registers the window on first use (for windows not made
// by CreateWindowExW, e.g. in tests). Null for a null window.
HWND HwndFromSdlWindow(SDL_Window* window);

// Forgets a window (its handle stops resolving).
void ForgetSdlWindow(SDL_Window* window);

// Starts SDL's video and events once for the process, with SDL's own signal handlers
// off (our layer turns SIGTERM, SIGINT and SIGHUP into window messages). Every user of
// SDL video calls this instead of SDL_Init. False when no video driver could start, and
// when only a headless driver (offscreen, dummy) could that SDL_VIDEODRIVER does not name:
// then there is no display. Either failure is said once on standard error and stays.
bool EnsureSdlVideo();
// True once EnsureSdlVideo has failed (and said why): nothing can be shown in this run.
bool SdlVideoFailed();
