/*
 * Implements a Win32-style message queue for one user-interface thread on top of SDL. Each
 * PeekMessageW first drains outside sources (termination requests, SDL events, destroyed foreign X
 * children, suspend watching, registered hooks), then takes, in order, a posted message, a pending
 * WM_QUIT, a synthesized WM_PAINT and a due WM_TIMER. GetMessageW repeats that peek and sleeps
 * between tries until the next timer deadline or 10 ms. Posted messages and the quit flag share
 * one mutex-guarded Queue, so posting from another thread only appends under the lock.
 * SendMessageW and DispatchMessageW call window procedures directly and fall back to the dialog
 * code for handles with no window record.
 */
#include "platform/win32/message.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/dialogs.h"
#include "platform/win32/input.h"
#include "platform/win32/input_events.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/signals.h"
#include "platform/win32/suspend.h"
#include "platform/win32/timer_queue.h"
#include "platform/win32/window.h"
#include "platform/win32/window_record.h"
#include "platform/win32/window_x11.h"

namespace {

// Filter value (HWND)-1: matches only messages posted with a null window, and PostMessageW refuses
// it as a target.
const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// posted is kept in arrival order; quit is a separate flag, so WM_QUIT is reported only after
// every posted message that passes the filter. exitCode holds the code of the latest
// PostQuitMessage.
struct Queue {
  std::mutex lock;
  std::deque<MSG> posted;
  bool quit = false;
  int exitCode = 0;
};

// Built on first use and shared by every thread that posts; all access to its members goes through
// its lock.
Queue& TheQueue() {
  static Queue q;
  return q;
}

// nextId starts at 1 and only grows, so ids are never reused.
struct Hooks {
  int nextId = 1;
  std::vector<std::pair<int, std::function<void()>>> list;
};

Hooks& TheHooks() {
  static Hooks h;
  return h;
}

// Steady-clock milliseconds cut to 32 bits, so the value wraps about every 49.7 days (2^32 ms).
DWORD MessageTime() {
  using namespace std::chrono;
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool InRange(UINT message, UINT min, UINT max) {
  // 0..0 means no range. Any other pair is inclusive, and min > max (say 5..3) matches nothing.
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

// A termination signal ends the saver the way its windows already end: an embedded
// window is destroyed (its parent went away), a top-level one hears of a suspend.
void EndOnTerminationSignal() {
  std::vector<HWND> windows = AllWindowHandles();
  // With no windows to end, the loop is told to quit directly.
  if (windows.empty()) {
    PostQuitMessage(0);
    return;
  }
  for (HWND hwnd : windows) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w && (w->style & WS_CHILD)) DestroyWindow(hwnd);
  }
  // Every handle MainWindowHandles returns gets a posted suspend notice, which reaches its
  // procedure at a later dispatch.
  for (HWND hwnd : MainWindowHandles()) PostMessageW(hwnd, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
}

void DrainSources() {
  // Static flag: a call that arrives while a drain is running returns at once instead of draining
  // again.
  static bool draining = false;
  if (draining) return;  // a procedure called from here looked into the queue
  draining = true;
  if (TakeTerminationRequest()) EndOnTerminationSignal();
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_PumpEvents();
    SDL_Event event;
    // At most 4096 events per drain, so a steady event stream cannot hold the caller here; the
    // rest stay queued in SDL for the next drain. FinishEventBatch runs once per batch.
    for (int i = 0; i < 4096 && SDL_PollEvent(&event); ++i) TranslateSdlEvent(event);
    FinishEventBatch();
  }
  // Each window whose foreignChild is one of the X ids the server destroyed is destroyed too.
  for (unsigned long xid : TakeDestroyedForeignChildren()) {
    for (HWND hwnd : AllWindowHandles()) {
      WindowRecord* w = FindWindowRecord(hwnd);
      if (w && w->foreignChild == xid) {
        w->foreignChild = 0;  // the X server destroyed it already
        DestroyWindow(hwnd);
      }
    }
  }
  PumpSuspendWatch();
  auto hooks = TheHooks().list;  // a hook may remove itself
  for (auto& hook : hooks) hook.second();
  draining = false;
}

// Takes the first message in arrival order that passes both filters, not necessarily the head.
// Without remove it is copied and left in place. WM_QUIT ignores the window filter and the range,
// carries a null window and the stored exit code, and taking it clears the flag.
bool TakePosted(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> g(q.lock);
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!MatchesWindowFilter(it->hwnd, filter) || !InRange(it->message, min, max)) continue;
    *msg = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  if (q.quit) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.exitCode), 0, MessageTime(), {}};
    if (remove) q.quit = false;
    return true;
  }
  return false;
}

// Never removes anything: WM_PAINT keeps being reported for a window until its invalid region is
// validated (DefWindowProcW does so). Windows being destroyed are skipped.
bool TakePaint(MSG* msg, HWND filter) {
  for (HWND hwnd : AllWindowHandles()) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (!w || !w->hasInvalid || w->destroying || !MatchesWindowFilter(hwnd, filter)) continue;
    *msg = MSG{hwnd, WM_PAINT, 0, 0, MessageTime(), {}};
    return true;
  }
  return false;
}

// A filter must be null, the thread-only value or a live window; PeekMessageW returns FALSE and
// GetMessageW -1 otherwise.
bool ValidFilter(HWND filter) { return !filter || filter == kThreadOnly || IsWindow(filter); }

}  // namespace

bool MatchesWindowFilter(HWND msgWindow, HWND filter) {
  if (!filter) return true;
  if (filter == kThreadOnly) return msgWindow == nullptr;
  return msgWindow == filter;
}

void PurgeMessagesOf(HWND hwnd) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> g(q.lock);
  std::erase_if(q.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
}

BOOL PeekMessageW(LPMSG msg, HWND filter, UINT min, UINT max, UINT removeFlags) {
  if (!msg || !ValidFilter(filter)) return FALSE;
  DrainSources();
  bool remove = removeFlags & PM_REMOVE;
  // Posted messages (and WM_QUIT) go first, then paint, then timers, each only when its message
  // number is in the range.
  if (TakePosted(msg, filter, min, max, remove)) return TRUE;
  if (InRange(WM_PAINT, min, max) && TakePaint(msg, filter)) return TRUE;
  if (InRange(WM_TIMER, min, max) && TakeDueTimer(filter, remove, msg)) {
    // The timer message is stamped with the time of this peek.
    msg->time = MessageTime();
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND filter, UINT min, UINT max) {
  if (!msg) return -1;
  while (true) {
    if (!ValidFilter(filter)) return -1;
    // Nonzero when a message was taken: 0 if it is WM_QUIT, else 1.
    if (PeekMessageW(msg, filter, min, max, PM_REMOVE)) return msg->message == WM_QUIT ? 0 : 1;
    // Sleep until the next timer, waking at least every 10 ms for the sources that SDL
    // does not see (signals, other threads' posts, the hooks).
    auto wait = std::chrono::milliseconds(10);
    if (auto next = NextTimerDeadline()) {
      // Rounded up, so a timer due in 3.2 ms gives a 4 ms wait rather than waking early. An
      // overdue timer clamps to 0, and the loop peeks again at once without sleeping.
      auto untilTimer = std::chrono::ceil<std::chrono::milliseconds>(*next - TimerClock::now());
      wait = std::clamp(untilTimer, std::chrono::milliseconds(0), wait);
    }
    if (wait.count() == 0) continue;
    // With SDL events running, the wait ends early when an SDL event arrives; the null argument
    // leaves that event queued for the next drain.
    if (SDL_WasInit(SDL_INIT_EVENTS))
      SDL_WaitEventTimeout(nullptr, static_cast<int>(wait.count()));
    else
      std::this_thread::sleep_for(wait);
  }
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == kThreadOnly) return FALSE;
  // The handle table is locked, so other threads may post too.
  if (hwnd && !SdlWindowFromHwnd(hwnd)) return FALSE;
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> g(q.lock);
  q.posted.push_back(MSG{hwnd, message, wParam, lParam, MessageTime(), {}});
  return TRUE;
}

BOOL PostThreadMessageW(DWORD, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(nullptr, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> g(q.lock);
  // Nothing is queued: repeated calls collapse into one WM_QUIT carrying the latest code.
  q.quit = true;
  q.exitCode = exitCode;
}

BOOL TranslateMessage(const MSG* msg) {
  // TRUE for key-down messages only; no character messages are produced.
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A timer message with a callback in lParam calls that callback instead of the window procedure,
  // passing the message time as its last argument.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* w = FindWindowRecord(hwnd);
  // A handle with no window record is handed to the dialog code.
  if (!w) return SendDialogMessage(hwnd, message, wParam, lParam);
  if (!w->proc) return 0;
  return w->proc(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off before comparing with SC_CLOSE.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETCURSOR:
      // Only the client area is handled here: the window's cursor is set and TRUE is returned;
      // elsewhere FALSE.
      if (LOWORD(lParam) == HTCLIENT) {
        if (WindowRecord* w = FindWindowRecord(hwnd)) SetCursor(w->cursor);
        return TRUE;
      }
      return FALSE;
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased without drawing anything.
      return 1;
    default:
      return 0;
  }
}

int AddMessageSourceHook(std::function<void()> hook) {
  Hooks& h = TheHooks();
  h.list.emplace_back(h.nextId, std::move(hook));
  // Returns the id just used and advances the counter for the next hook.
  return h.nextId++;
}

void RemoveMessageSourceHook(int id) {
  // An id that was never given out or was already removed changes nothing.
  std::erase_if(TheHooks().list, [&](const auto& entry) { return entry.first == id; });
}
