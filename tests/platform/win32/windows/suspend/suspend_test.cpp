// A PrepareForSleep signal from a private bus standing in for the system bus.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include "platform/win32/suspend.h"
#include "platform/win32/winuser.h"
#include "tests/support/message_pump.h"

namespace {

// Counts suspend notices delivered to the window procedure.
int g_suspends = 0;

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only PBT_APMSUSPEND counts, so other power notices would not raise the total.
  if (message == WM_POWERBROADCAST && wParam == PBT_APMSUSPEND) ++g_suspends;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Emits PrepareForSleep with one boolean, TRUE when sleep is about to start, and flushes so the
// signal reaches the bus before the test starts pumping.
void Emit(GDBusConnection* bus, gboolean starting) {
  g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/login1",
                                "org.freedesktop.login1.Manager", "PrepareForSleep",
                                g_variant_new("(b)", starting), nullptr);
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

TEST(SuspendWatch, PrepareForSleepBecomesPowerBroadcast) {
  // GTestDBus launches dbus-daemon, so the test is skipped where that program is missing.
  gchar* daemon = g_find_program_in_path("dbus-daemon");
  if (!daemon) GTEST_SKIP() << "no dbus-daemon";
  g_free(daemon);
  GTestDBus* testBus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(testBus);
  const gchar* address = g_test_dbus_get_bus_address(testBus);
  ASSERT_TRUE(address);
  // System-bus connections made after this point go to the private test bus.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address, 1);

  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"SuspendClass";
  ASSERT_TRUE(RegisterClassW(&wc));
  // The first window starts the watch on the (stand-in) system bus.
  HWND hwnd = CreateWindowExW(0, u"SuspendClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  // Pumps until the watch reports it has subscribed, the second argument bounding the wait; a
  // signal emitted before that could be missed.
  ASSERT_TRUE(sw_test::PumpMessagesUntil([] { return SuspendWatchSubscribed(); }, std::chrono::milliseconds(2)));

  // Play logind: own its name and announce sleep.
  GError* error = nullptr;
  // A message-bus connection authenticates and registers with the bus daemon before returning.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_TRUE(bus) << (error ? error->message : "");
  // RequestName with flags 0 makes this connection the owner of the login1 name; the reply carries
  // a single result code.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.login1", 0u), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  ASSERT_TRUE(reply) << (error ? error->message : "");
  g_variant_unref(reply);

  Emit(bus, FALSE);  // waking up is no suspend
  Emit(bus, TRUE);
  EXPECT_TRUE(sw_test::PumpMessagesUntil([] { return g_suspends >= 1; }, std::chrono::milliseconds(2)));
  EXPECT_EQ(g_suspends, 1);  // the earlier "false" came first and did nothing

  // Cleanup runs in reverse order of setup: window, signal connection, then the bus.
  DestroyWindow(hwnd);
  g_object_unref(bus);
  g_test_dbus_down(testBus);
  g_object_unref(testBus);
}

}  // namespace
