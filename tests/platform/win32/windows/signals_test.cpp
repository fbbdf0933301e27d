#include <signal.h>

#include "platform/win32/signals.h"
#include "platform/win32/suspend.h"
#include "test_window.h"

namespace {

// Death tests start a fresh copy of the program: the parent's signal count stays out.
class SignalTest : public WindowTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WindowTest::SetUp();
  }
};

// Suspend and termination notices reach top-level windows that own nothing else as
// WM_POWERBROADCAST(PBT_APMSUSPEND); a full-screen saver's owned windows hear nothing.
TEST_F(WindowTest, SuspendNoticeGoesToTheMainWindow) {
  HWND main = MakeTopLevel();
  HWND owned = Make(0, WS_POPUP | WS_VISIBLE, 300, 0, 50, 50, main);
  OnPrepareForSleep(false);
  EXPECT_TRUE(PumpAndTake().empty());
  OnPrepareForSleep(true);
  auto got = PumpAndTake();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].hwnd, main);
  EXPECT_EQ(got[0].message, WM_POWERBROADCAST);
  EXPECT_EQ(got[0].wParam, PBT_APMSUSPEND);
  (void)owned;
}

TEST_F(SignalTest, TerminationSignalEndsLikeASuspendAndASecondOneExits) {
  HWND main = MakeTopLevel();
  ASSERT_TRUE(main);
  EXPECT_EXIT(
      {
        raise(SIGTERM);
        raise(SIGTERM);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
  raise(SIGTERM);  // handlers are in place once a window exists
  int notices = 0;
  for (const Recorded& r : PumpAndTake())
    if (r.message == WM_POWERBROADCAST && r.wParam == PBT_APMSUSPEND && r.hwnd == main) ++notices;
  EXPECT_EQ(notices, 1);
}

TEST_F(SignalTest, TerminationSignalWithoutWindowsQuits) {
  EXPECT_EXIT(
      {
        InstallTerminationSignalHandlers();
        raise(SIGINT);
        MSG msg;
        _exit(GetMessageW(&msg, nullptr, 0, 0) == 0 ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
