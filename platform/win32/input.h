// The pointer and the system's screen-saver switches.
#pragma once

#include "platform/win32/winuser.h"

// NULL hides the pointer, any cursor shows it (the system arrow). Returns the previous one.
HCURSOR SetCursor(HCURSOR hCursor);
// Display counter: the pointer shows while it is >= 0. Returns the new count.
int ShowCursor(BOOL bShow);
// SPI_SETSCREENSAVERRUNNING blocks task switching on the original system; Linux has no
// such switch, so it does nothing and succeeds (*pvParam, the old state, becomes FALSE).
// Other actions fail.
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
