/*
 * Watches logind's PrepareForSleep signal through a private GLib main context, so bus callbacks
 * run only when PumpSuspendWatch iterates that context. StartSuspendWatch creates the context and
 * asks for the system bus asynchronously. When the bus is ready, OnBusReady subscribes, and each
 * signal that carries true posts a suspend broadcast to every main window. Until StartSuspendWatch
 * has run, pumping does nothing.
 */
#include "platform/win32/suspend.h"

#include <gio/gio.h>

#include "platform/win32/message.h"
#include "platform/win32/window_record.h"

namespace {

GMainContext* g_context = nullptr;
GDBusConnection* g_bus = nullptr;
bool g_subscribed = false;

void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
              GVariant* parameters, gpointer) {
  // Parameters of any other shape are ignored, so g_variant_get is never given a format that does
  // not match.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean starting = FALSE;
  g_variant_get(parameters, "(b)", &starting);
  OnPrepareForSleep(starting);
}

void OnBusReady(GObject*, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  g_bus = g_bus_get_finish(result, &error);
  if (!g_bus) {
    g_clear_error(&error);  // no system bus: no suspend notices
    return;
  }
  // Signal callbacks go to the thread's default context at subscription time.
  g_main_context_push_thread_default(g_context);
  g_dbus_connection_signal_subscribe(g_bus, "org.freedesktop.login1",
                                     "org.freedesktop.login1.Manager", "PrepareForSleep",
                                     "/org/freedesktop/login1", nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, OnSignal, nullptr, nullptr);
  g_main_context_pop_thread_default(g_context);
  // Set only after a successful subscription; without a system bus it stays false.
  g_subscribed = true;
}

}  // namespace

void StartSuspendWatch() {
  // A context that already exists marks the watch as started, so later calls do nothing.
  if (g_context) return;
  g_context = g_main_context_new();
  // Callbacks run in our own context, only when the message queue pumps it.
  g_main_context_push_thread_default(g_context);
  g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, OnBusReady, nullptr);
  g_main_context_pop_thread_default(g_context);
}

void PumpSuspendWatch() {
  if (!g_context) return;
  // Non-blocking, and at most 64 dispatches per pump, so a flood of bus events cannot stall the
  // message queue.
  for (int i = 0; i < 64 && g_main_context_iteration(g_context, FALSE); ++i) {
  }
}

void OnPrepareForSleep(bool starting) {
  // The notice sent on waking (false) posts nothing.
  if (!starting) return;
  for (HWND hwnd : MainWindowHandles()) PostMessageW(hwnd, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
}

bool SuspendWatchSubscribed() { return g_subscribed; }
