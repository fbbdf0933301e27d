// Clocks: the high-resolution counter, the millisecond tick, sleeping, and the wall
// clock (seconds since 1970 and the local time of day).
#pragma once

#include <cstdint>

#include "platform/win32/wintypes.h"

// The monotonic clock in nanoseconds; the frequency is therefore 1e9 per second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

// Milliseconds of the monotonic clock as an unsigned 32-bit value; it wraps like the
// Win32 tick after about 49.7 days.
DWORD timeGetTime();

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
// Sleeps at least the given milliseconds (resumed after signals).
void Sleep(DWORD dwMilliseconds);

// A reading of the wall clock: whole seconds since 1970 (UTC) and milliseconds.
struct WallClockReading {
  std::int64_t seconds = 0;
  int milliseconds = 0;
};
using WallClockSource = WallClockReading (*)();

// Replaces the wall clock (tests); null restores the system's.
void SetWallClockForTesting(WallClockSource source);
WallClockReading ReadWallClock();

// The time of day as the system's effects use it: (seconds since 1970) modulo 1000 plus
// milliseconds / 1000, in [0, 1000).
float TimeOfDaySeconds();

// The local hour (0-23), minute and second of the wall clock. On failure returns false
// and leaves *out as it was.
struct LocalTimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};
bool GetLocalTimeOfDay(LocalTimeOfDay* out);
