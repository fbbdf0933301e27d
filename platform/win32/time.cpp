/*
 * Backs the Win32 clock calls with POSIX clocks: the counter and the tick read CLOCK_MONOTONIC,
 * Sleep uses nanosleep, and the wall clock reads CLOCK_REALTIME unless a test source is set. Both
 * time-of-day functions go through ReadWallClock, so an installed test source drives them too.
 */
#include "platform/win32/time.h"

#include <cerrno>
#include <ctime>

namespace {

WallClockSource g_wallClock = nullptr;

std::int64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

WallClockReading SystemWallClock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return {static_cast<std::int64_t>(ts.tv_sec), static_cast<int>(ts.tv_nsec / 1000000)};
}

}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) return FALSE;
  lpPerformanceCount->QuadPart = MonotonicNanoseconds();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) return FALSE;
  lpFrequency->QuadPart = 1000000000;
  return TRUE;
}

// Whole milliseconds are truncated to 32 bits, so the value wraps around at 2^32 ms.
DWORD timeGetTime() { return static_cast<DWORD>(static_cast<std::uint64_t>(MonotonicNanoseconds() / 1000000)); }

void Sleep(DWORD dwMilliseconds) {
  timespec left{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000};
  // nanosleep stores the unslept remainder in left, so after a signal the loop sleeps only what is
  // left.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void SetWallClockForTesting(WallClockSource source) { g_wallClock = source; }

WallClockReading ReadWallClock() { return g_wallClock ? g_wallClock() : SystemWallClock(); }

float TimeOfDaySeconds() {
  const WallClockReading now = ReadWallClock();
  std::int64_t s = now.seconds % 1000;
  // The remainder of a negative count is negative: -1 % 1000 is -1, which becomes 999.
  if (s < 0) s += 1000;
  return static_cast<float>(s) + static_cast<float>(now.milliseconds) / 1000.0f;
}

bool GetLocalTimeOfDay(LocalTimeOfDay* out) {
  if (!out) return false;
  const time_t t = static_cast<time_t>(ReadWallClock().seconds);
  tm local{};
  if (!localtime_r(&t, &local)) return false;
  out->hour = local.tm_hour;
  out->minute = local.tm_min;
  out->second = local.tm_sec;
  return true;
}
