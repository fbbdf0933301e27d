/*
 * Keeps the process's timers in one vector, keyed by window and id, which SetTimer and KillTimer
 * edit and the message queue polls. TakeDueTimer hands out one due timer per call and, when
 * removing, reschedules it one interval after now, so a late timer yields a single WM_TIMER.
 * NextTimerDeadline gives the queue the earliest deadline to wait for.
 */
#include "platform/win32/timer.h"

#include <algorithm>
#include <vector>

#include "platform/win32/message_queue.h"
#include "platform/win32/timer_queue.h"
#include "platform/win32/window.h"

namespace {

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  std::chrono::milliseconds interval;
  TIMERPROC proc;
  TimerClock::time_point due;
};

std::vector<Timer>& Timers() {
  static std::vector<Timer> timers;
  return timers;
}

}  // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !IsWindow(hwnd)) return 0;
  auto& timers = Timers();
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (!hwnd && it == timers.end()) {
    // A thread timer gets a new id unless it names one of the thread's timers.
    static UINT_PTR nextThreadId = 0x7FF0;
    id = ++nextThreadId;
  }
  // Intervals are held between 10 ms and 0x7FFFFFFF ms: an elapse of 0 runs every 10 ms.
  std::chrono::milliseconds interval(std::clamp<UINT>(elapse, 10, 0x7FFFFFFF));
  Timer timer{hwnd, id, interval, proc, TimerClock::now() + interval};
  // Setting an existing timer replaces its interval, procedure and deadline, restarting it from
  // now.
  if (it != timers.end())
    *it = timer;
  else
    timers.push_back(timer);
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = Timers();
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

bool TakeDueTimer(HWND filter, bool remove, MSG* msg) {
  auto now = TimerClock::now();
  for (Timer& t : Timers()) {
    if (t.due > now || !MatchesWindowFilter(t.hwnd, filter)) continue;
    *msg = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), 0, {}};
    // A peek without removal leaves the deadline as it is, so the same timer stays due.
    if (remove) t.due = now + t.interval;
    return true;
  }
  return false;
}

std::optional<TimerClock::time_point> NextTimerDeadline() {
  std::optional<TimerClock::time_point> next;
  for (const Timer& t : Timers())
    if (!next || t.due < *next) next = t.due;
  return next;
}

void KillTimersOf(HWND hwnd) {
  auto& timers = Timers();
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}
