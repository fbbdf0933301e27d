// Timer internals used by the message queue and window destruction.
#pragma once

#include <chrono>
#include <optional>

#include "platform/win32/winuser.h"

using TimerClock = std::chrono::steady_clock;

// The WM_TIMER of the first due timer matching the window filter (as in PeekMessageW);
// with remove set its deadline moves one interval past now.
bool TakeDueTimer(HWND filter, bool remove, MSG* msg);
// The earliest deadline of any timer.
std::optional<TimerClock::time_point> NextTimerDeadline();
void KillTimersOf(HWND hwnd);
