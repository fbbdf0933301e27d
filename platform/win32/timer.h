// Window timers: periodic deadlines that come out of the queue as WM_TIMER when nothing
// else is waiting (late timers do not pile up).
#pragma once

#include "platform/win32/winuser.h"

// Starts or restarts timer nIDEvent of hWnd (intervals below 10 ms are 10 ms). hWnd NULL
// makes a thread timer with a new id. Returns the id (nonzero), 0 for an unknown window.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
