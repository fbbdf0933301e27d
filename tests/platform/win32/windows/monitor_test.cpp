/*
 * Checks the display and monitor queries against a three-display layout given through an
 * environment variable, then checks that without the variable the same queries mirror what SDL
 * reports. Each layout entry reads WIDTHxHEIGHT+X+Y, so the second one, 640x480+800+0, becomes
 * \\.\DISPLAY2 at (800,0) with monitor rectangle {800,0,1440,480}. Devices are enumerated in
 * layout order with the first one flagged primary, and monitor handles are the same 1-based
 * positions. MonitorTest sets the variable before the shared window fixture starts and clears it
 * after teardown.
 */
#include <cstdlib>
#include <string>

#include "platform/win32/text.h"
#include "test_window.h"

namespace {

class MonitorTest : public WindowTest {
 protected:
  void SetUp() override {
    // The third display sits left of the primary, at negative x, so layouts that extend past the
    // origin are covered.
    setenv("SCENEWEAVER_DISPLAYS", "800x600+0+0,640x480+800+0,300x200+-300+100", 1);
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    // Cleared only after the base teardown has run, so tests outside this fixture do not inherit
    // the layout.
    unsetenv("SCENEWEAVER_DISPLAYS");
  }
};

// Turns a small integer into a monitor handle; the tests expect handle n for the nth display in
// the layout, counting from 1.
HMONITOR Monitor(int n) { return reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(n)); }

TEST_F(MonitorTest, DisplayDevicesFollowTheLayout) {
  DISPLAY_DEVICEW dd{};
  dd.cb = sizeof(dd);
  const DWORD wantFlags[] = {DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE,
                             DISPLAY_DEVICE_ATTACHED_TO_DESKTOP, DISPLAY_DEVICE_ATTACHED_TO_DESKTOP};
  const POINTL wantPosition[] = {{0, 0}, {800, 0}, {-300, 100}};
  for (DWORD i = 0; i < 3; ++i) {
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, i, &dd, 0));
    // Device names count from 1 while the enumeration index counts from 0, so index 2 is
    // \\.\DISPLAY3.
    EXPECT_EQ(std::u16string(dd.DeviceName), u"\\\\.\\DISPLAY" + Utf8ToUtf16(std::to_string(i + 1)));
    EXPECT_EQ(dd.StateFlags, wantFlags[i]);
    EXPECT_NE(dd.DeviceString[0], 0);
    DEVMODEW dm{};
    dm.dmSize = sizeof(dm);
    ASSERT_TRUE(EnumDisplaySettingsW(dd.DeviceName, ENUM_CURRENT_SETTINGS, &dm));
    EXPECT_EQ(dm.dmPosition.x, wantPosition[i].x);
    EXPECT_EQ(dm.dmPosition.y, wantPosition[i].y);
  }
  // Index 3 is one past the last of the three displays, so enumeration ends there.
  EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 3, &dd, 0));
  // A cb smaller than the structure makes the call fail even for a valid index.
  dd.cb = 4;
  EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, &dd, 0));

  DEVMODEW dm{};
  // The lower-case name still finds the second display, so name matching ignores case.
  ASSERT_TRUE(EnumDisplaySettingsW(u"\\\\.\\display2", ENUM_CURRENT_SETTINGS, &dm));
  EXPECT_EQ(dm.dmPelsWidth, 640u);
  EXPECT_EQ(dm.dmPelsHeight, 480u);
  for (LPCWSTR bad : {u"\\\\.\\DISPLAY4", u"\\\\.\\DISPLAY0", u"\\\\.\\DISPLAY", u"\\\\.\\DISPLAY1x",
                      u"DISPLAY1", u""})
    EXPECT_FALSE(EnumDisplaySettingsW(bad, ENUM_CURRENT_SETTINGS, &dm));
}

TEST_F(MonitorTest, MonitorFromRectPicksTheLargestOverlap) {
  struct Case {
    RECT rect;
    DWORD flags;
    int want;  // HMONITOR value, 0 = none
  };
  // For {700,0,1000,100} the overlap is 100x100 = 10000 with the first display and 200x100 = 20000
  // with the second, so 2 wins. {1500,10,1600,20} lies 60 right of the second display's edge at
  // 1440, and {-900,150,-800,160} lies 500 left of the third, which starts at -300.
  const Case cases[] = {
      {{0, 0, 800, 600}, MONITOR_DEFAULTTONULL, 1},
      {{800, 0, 1440, 480}, MONITOR_DEFAULTTONULL, 2},
      {{700, 0, 1000, 100}, MONITOR_DEFAULTTONULL, 2},    // more of it on the second
      {{-300, 100, 0, 300}, MONITOR_DEFAULTTONULL, 3},
      {{5000, 5000, 5100, 5100}, MONITOR_DEFAULTTONULL, 0},
      {{5000, 5000, 5100, 5100}, MONITOR_DEFAULTTOPRIMARY, 1},
      {{1500, 10, 1600, 20}, MONITOR_DEFAULTTONEAREST, 2},
      {{-900, 150, -800, 160}, MONITOR_DEFAULTTONEAREST, 3},
      {{10, 10, 10, 10}, MONITOR_DEFAULTTONULL, 1},       // empty: its corner
  };
  for (const Case& c : cases)
    EXPECT_EQ(MonitorFromRect(&c.rect, c.flags), c.want ? Monitor(c.want) : nullptr)
        << c.rect.left << "," << c.rect.top;
}

TEST_F(MonitorTest, MonitorInfoAndWindows) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  // The second display spans 800 to 1440 across and 0 to 480 down, and carries no primary flag.
  ASSERT_TRUE(GetMonitorInfoW(Monitor(2), &info));
  EXPECT_EQ(info.rcMonitor.left, 800);
  EXPECT_EQ(info.rcMonitor.right, 1440);
  EXPECT_EQ(info.rcMonitor.bottom, 480);
  EXPECT_EQ(info.dwFlags, 0u);
  EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY2");
  // The smaller MONITORINFO size is accepted too, while a cbSize of 8 below is refused.
  MONITORINFO plain{};
  plain.cbSize = sizeof(plain);
  ASSERT_TRUE(GetMonitorInfoW(Monitor(1), &plain));
  EXPECT_EQ(plain.dwFlags, MONITORINFOF_PRIMARY);
  // Handle 4 is past the three displays and a null handle names none, so both fail.
  EXPECT_FALSE(GetMonitorInfoW(Monitor(4), &plain));
  EXPECT_FALSE(GetMonitorInfoW(nullptr, &plain));
  plain.cbSize = 8;
  EXPECT_FALSE(GetMonitorInfoW(Monitor(1), &plain));

  // A window covering exactly the second display resolves to handle 2.
  HWND onSecond = Make(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, 800, 0, 640, 480);
  ASSERT_TRUE(onSecond);
  EXPECT_EQ(MonitorFromWindow(onSecond, MONITOR_DEFAULTTONEAREST), Monitor(2));
}

TEST(SdlDisplays, DevicesAndMonitorsMirrorSdl) {
  // Without the layout variable, displays come from SDL's video subsystem.
  unsetenv("SCENEWEAVER_DISPLAYS");
  ASSERT_TRUE(EnsureSdlVideo());
  int count = SDL_GetNumVideoDisplays();
  ASSERT_GT(count, 0);
  DISPLAY_DEVICEW dd{};
  dd.cb = sizeof(dd);
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, i, &dd, 0));
    SDL_Rect b;
    ASSERT_EQ(SDL_GetDisplayBounds(i, &b), 0);
    EXPECT_EQ(Utf16ToUtf8(dd.DeviceString), SDL_GetDisplayName(i));
    // The device whose bounds start at the origin is the one flagged primary, and no other is.
    EXPECT_EQ((dd.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0, b.x == 0 && b.y == 0);
    DEVMODEW dm{};
    ASSERT_TRUE(EnumDisplaySettingsW(dd.DeviceName, ENUM_CURRENT_SETTINGS, &dm));
    EXPECT_EQ(dm.dmPelsWidth, static_cast<DWORD>(b.w));
    EXPECT_EQ(dm.dmPelsHeight, static_cast<DWORD>(b.h));
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // Monitor handle i + 1 matches SDL display i, with the same left and right edges.
    ASSERT_TRUE(GetMonitorInfoW(Monitor(i + 1), &info));
    EXPECT_EQ(info.rcMonitor.left, b.x);
    EXPECT_EQ(info.rcMonitor.right, b.x + b.w);
  }
  EXPECT_FALSE(EnumDisplayDevicesW(nullptr, count, &dd, 0));
}

// The way the saver opens its full-screen windows: one per attached display, over
// exactly the monitor's rectangle, the first owning the others.
TEST_F(MonitorTest, FullScreenWindowsCoverTheirMonitors) {
  DISPLAY_DEVICEW dd{};
  dd.cb = sizeof(dd);
  HWND first = nullptr;
  int made = 0;
  // Enumerates until the call fails, as a caller that does not know the count would.
  for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &dd, 0); ++i) {
    ASSERT_TRUE(dd.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP);
    DEVMODEW dm{};
    dm.dmSize = sizeof(dm);
    ASSERT_TRUE(EnumDisplaySettingsW(dd.DeviceName, ENUM_CURRENT_SETTINGS, &dm));
    // RECT wants right and bottom, so width and height are added to the position; the second
    // display gives {800,0,1440,480}.
    RECT rect{dm.dmPosition.x, dm.dmPosition.y, dm.dmPosition.x + LONG(dm.dmPelsWidth),
              dm.dmPosition.y + LONG(dm.dmPelsHeight)};
    HMONITOR monitor = MonitorFromRect(&rect, MONITOR_DEFAULTTONULL);
    ASSERT_EQ(monitor, Monitor(i + 1));
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
    const RECT& m = info.rcMonitor;
    HWND hwnd = Make(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, m.left, m.top, m.right - m.left,
                     m.bottom - m.top, first);
    ASSERT_TRUE(hwnd);
    // The first window created becomes the owner passed to every later one.
    if (!first) first = hwnd;
    // Repositioning to the same rectangle must leave it unchanged, which the checks below confirm.
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, m.left, m.top, m.right - m.left,
                             m.bottom - m.top, SWP_NOACTIVATE));
    RECT placed;
    ASSERT_TRUE(GetWindowRect(hwnd, &placed));
    EXPECT_EQ(placed.left, m.left);
    EXPECT_EQ(placed.top, m.top);
    EXPECT_EQ(placed.right, m.right);
    EXPECT_EQ(placed.bottom, m.bottom);
    EXPECT_EQ(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), monitor);
    ++made;
  }
  // One window for each entry in the three-display layout.
  EXPECT_EQ(made, 3);
}

}  // namespace
