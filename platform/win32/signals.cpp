/*
 * The first SIGTERM, SIGINT or SIGHUP sets a pending flag that TakeTerminationRequest clears when
 * it reads it. The count of signals is never reset, so every later signal exits at once with
 * status 128 plus its number.
 */
#include "platform/win32/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<int> g_received{0};
std::atomic<bool> g_pending{false};

void OnTerminationSignal(int signal) {
  if (g_received.fetch_add(1) >= 1) _exit(128 + signal);
  g_pending.store(true);
}

}  // namespace

void InstallTerminationSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

bool TakeTerminationRequest() { return g_pending.exchange(false); }
