// Input that ends the saver, by mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/host/test_saver.h"

namespace {

// Counts exact matches of e among the logged events, so a test can check how many times a step
// such as "shutdown" happened, not just whether it happened.
int Count(const ScriptLog& log, const std::string& e) {
  return static_cast<int>(std::count(log.events.begin(), log.events.end(), e));
}

class SaverInput : public ::testing::Test {
 protected:
  void TearDown() override {
    // Interrupt posts WM_QUIT; take it out of the queue again.
    MSG msg;
    // Drains every message queued for this thread, so the quit message from one test's end cannot
    // reach the next test run on the same thread.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Calls the saver's handler directly with a null window, so these tests drive its message logic
  // without any message loop.
  void Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { saver.HandleWindowMessage(nullptr, msg, w, l); }
  void Move(int x, int y) { Send(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
  // The saver counts as ended once its log holds at least one "shutdown" event.
  bool Ended() const { return Count(log, "shutdown") > 0; }

  ScriptLog log;
  TestSaver saver{&log};
};

// Moves to x = 10..14 at y = 20 give five changes; the two repeats of (14,20) leave the count at
// five; (15,-3) is the sixth change and ends the run.
TEST_F(SaverInput, SixthChangedMousePositionEndsFullScreen) {
  saver.mode = SM_FULLSCREEN;
  for (int i = 0; i < 5; ++i) Move(10 + i, 20);
  // Reports of the position already known do not count.
  Move(14, 20);
  Move(14, 20);
  EXPECT_FALSE(Ended());
  // MAKELPARAM packs -3 into the high word as an unsigned 16-bit value, and the test expects -3
  // back, so the handler must read the coordinate as signed.
  Move(15, -3);  // signed client coordinates
  EXPECT_TRUE(Ended());
  EXPECT_EQ(saver.lastMouseX, 15);
  EXPECT_EQ(saver.lastMouseY, -3);
}

// A first report at (-1,-1) leaves the count at 0, while one at (0,0) counts as a change.
TEST_F(SaverInput, FirstReportCountsUnlessItIsTheStartPosition) {
  saver.mode = SM_FULLSCREEN;
  Move(-1, -1);
  EXPECT_EQ(saver.mouseMoveCount, 0u);
  Move(0, 0);
  EXPECT_EQ(saver.mouseMoveCount, 1u);
}

TEST_F(SaverInput, KeysButtonsDeactivationAndSuspendEndFullScreen) {
  const struct {
    UINT msg;
    WPARAM w;
  } enders[] = {{WM_KEYDOWN, 'A'},      {WM_LBUTTONDOWN, 0},        {WM_RBUTTONDOWN, 0},
                {WM_MBUTTONDOWN, 0},    {WM_ACTIVATEAPP, FALSE},    {WM_POWERBROADCAST, PBT_APMSUSPEND}};
  // Each ender gets a fresh saver and log, so a shutdown from one message cannot hide a missing
  // shutdown from another; the queue is drained after each one.
  for (const auto& e : enders) {
    ScriptLog l;
    TestSaver s(&l);
    s.mode = SM_FULLSCREEN;
    s.HandleWindowMessage(nullptr, e.msg, e.w, 0);
    EXPECT_EQ(Count(l, "shutdown"), 1) << std::hex << e.msg;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

TEST_F(SaverInput, AltKeysAndF10DoNotEndIt) {
  saver.mode = SM_FULLSCREEN;
  // Bit 29 of lParam is the Alt context flag; F10, Alt+Tab and Alt itself all arrive as
  // WM_SYSKEYDOWN and must not end the run.
  Send(WM_SYSKEYDOWN, VK_F10, 1);
  Send(WM_SYSKEYDOWN, VK_TAB, 1 | (1 << 29));
  Send(WM_SYSKEYDOWN, VK_MENU, 1 | (1 << 29));
  Send(WM_ACTIVATEAPP, TRUE);
  Send(WM_POWERBROADCAST, 7);  // a resume notice
  EXPECT_FALSE(Ended());
}

TEST_F(SaverInput, SystemCommandsThatLeaveTheSaverAreSwallowed) {
  saver.mode = SM_FULLSCREEN;
  // A return of 0 means the handler took each of these commands itself rather than letting it act,
  // and no shutdown follows.
  for (WPARAM cmd : {SC_CLOSE, SC_NEXTWINDOW, SC_PREVWINDOW, SC_SCREENSAVE})
    EXPECT_EQ(saver.HandleWindowMessage(nullptr, WM_SYSCOMMAND, cmd, 0), 0) << cmd;
  EXPECT_FALSE(Ended());
}

TEST_F(SaverInput, TestAndPreviewModesIgnoreInput) {
  for (SaverMode mode : {SM_TEST, SM_PREVIEW}) {
    ScriptLog l;
    TestSaver s(&l);
    s.mode = mode;
    s.HandleWindowMessage(nullptr, WM_KEYDOWN, 'A', 0);
    s.HandleWindowMessage(nullptr, WM_LBUTTONDOWN, 0, 0);
    for (int i = 0; i < 10; ++i) s.HandleWindowMessage(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(i, i));
    // Deactivation is sent only in test mode here; preview deactivation is checked in
    // SuspendEndsTestModeButNotPreview.
    if (mode == SM_TEST) s.HandleWindowMessage(nullptr, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(Count(l, "shutdown"), 0) << mode;
    if (mode == SM_TEST) {
      EXPECT_EQ(s.mouseMoveCount, 0u);
    }
  }
}

TEST_F(SaverInput, SuspendEndsTestModeButNotPreview) {
  saver.mode = SM_TEST;
  Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
  EXPECT_TRUE(Ended());

  ScriptLog l;
  TestSaver preview(&l);
  preview.mode = SM_PREVIEW;
  preview.HandleWindowMessage(nullptr, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  preview.HandleWindowMessage(nullptr, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(Count(l, "shutdown"), 0);
}

// Builds one real device unit, floods it with input that ends the run, then destroys and shuts
// down explicitly; each teardown event must appear exactly once.
TEST_F(SaverInput, TheEndReleasesDevicesOnceHoweverMuchInputFollows) {
  ScriptedDirect3D* d3d = new ScriptedDirect3D(&log);
  saver.SetUpFullScreen(d3d, 1);
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  ASSERT_EQ(saver.Build3DEnvironment(), S_OK);
  ASSERT_EQ(saver.unitCount, 1u);
  Send(WM_KEYDOWN, 'A');
  Send(WM_LBUTTONDOWN);
  for (int i = 0; i < 10; ++i) Move(i, i);
  Send(WM_DESTROY);
  saver.Shutdown();
  EXPECT_EQ(Count(log, "shutdown"), 1);
  EXPECT_EQ(Count(log, "invalidate 0"), 1);
  EXPECT_EQ(Count(log, "delete 0"), 1);
  // "released 0" is logged only by the device destructor, so a count of 1 means device 0 was freed
  // exactly once.
  EXPECT_EQ(Count(log, "released 0"), 1);
  EXPECT_EQ(saver.d3d, nullptr);
}

TEST_F(SaverInput, DestroyingThePreviewOrTestWindowEndsTheRun) {
  for (SaverMode mode : {SM_TEST, SM_PREVIEW}) {
    ScriptLog l;
    TestSaver s(&l);
    s.mode = mode;
    // Two WM_DESTROY messages in a row must still produce a single shutdown.
    s.HandleWindowMessage(nullptr, WM_DESTROY, 0, 0);
    s.HandleWindowMessage(nullptr, WM_DESTROY, 0, 0);
    EXPECT_EQ(Count(l, "shutdown"), 1) << mode;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

}  // namespace
