// Queue internals shared by the window, input and timer code.
#pragma once

#include "platform/win32/winuser.h"

// Drops the queued messages of a window being destroyed.
void PurgeMessagesOf(HWND hwnd);
// Focus bookkeeping of a window being destroyed (no deactivation is reported for it).
void ForgetFocusOf(HWND hwnd);
// Whether a message for msgWindow passes a PeekMessageW/GetMessageW window filter.
bool MatchesWindowFilter(HWND msgWindow, HWND filter);
