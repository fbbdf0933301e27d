/*
 * Drives the window layer with SDL events and checks the Win32 messages it produces. It covers key
 * and system-key messages with their virtual keys, mouse messages each preceded by WM_SETCURSOR,
 * the close and destroy chain, queue priorities, timers, thread messages, posting from other
 * threads, source hooks and app deactivation. The WindowTest fixture makes the windows, and
 * PumpAndTake returns the Recorded messages delivered while pumping.
 */
#include <chrono>
#include <thread>

#include "test_window.h"
#include "tests/support/patience.h"

namespace {

using std::chrono::milliseconds;

// One pushed key press, with the message and virtual key it must yield.
struct KeyCase {
  SDL_Keycode key;
  SDL_Scancode scancode;
  Uint16 mod;
  UINT message;
  WPARAM vk;
};

TEST_F(WindowTest, KeysBecomeKeyOrSystemKeyMessages) {
  HWND hwnd = MakeTopLevel();
  ASSERT_TRUE(hwnd);
  // Alt alone or held, and F10 even with Ctrl, give WM_SYSKEYDOWN. Alt with Ctrl, or KMOD_MODE,
  // counts as AltGr and gives WM_KEYDOWN. The o-umlaut keycode on the semicolon's scancode still
  // yields VK_OEM_1.
  const KeyCase cases[] = {
      {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, WM_KEYDOWN, 'A'},
      {SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, WM_KEYDOWN, 'A'},
      {SDLK_a, SDL_SCANCODE_A, KMOD_LALT, WM_SYSKEYDOWN, 'A'},
      {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_RALT, WM_SYSKEYDOWN, VK_TAB},
      {SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE, WM_SYSKEYDOWN, VK_MENU},
      {SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, WM_SYSKEYDOWN, VK_F10},
      {SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL, WM_SYSKEYDOWN, VK_F10},
      {SDLK_a, SDL_SCANCODE_A, KMOD_LALT | KMOD_LCTRL, WM_KEYDOWN, 'A'},
      {SDLK_q, SDL_SCANCODE_Q, KMOD_MODE, WM_KEYDOWN, 'Q'},                 // AltGr
      {SDLK_q, SDL_SCANCODE_Q, KMOD_RALT | KMOD_MODE, WM_KEYDOWN, 'Q'},     // AltGr
      {SDLK_MODE, SDL_SCANCODE_RALT, KMOD_NONE, WM_KEYDOWN, VK_MENU},      // AltGr itself
      {SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, WM_KEYDOWN, VK_F1},
      {SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, WM_KEYDOWN, 0x7A},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, WM_KEYDOWN, VK_ESCAPE},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, WM_KEYDOWN, VK_RETURN},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, WM_KEYDOWN, VK_SPACE},
      {SDLK_7, SDL_SCANCODE_7, KMOD_NONE, WM_KEYDOWN, '7'},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, WM_KEYDOWN, VK_NUMPAD0},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, WM_KEYDOWN, VK_LEFT},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_NONE, WM_KEYDOWN, VK_SHIFT},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_NONE, WM_KEYDOWN, VK_OEM_1},
      {0xF6 /* o umlaut */, SDL_SCANCODE_SEMICOLON, KMOD_NONE, WM_KEYDOWN, VK_OEM_1},
      {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, KMOD_NONE, WM_KEYDOWN, VK_NONE_MAPPED},
  };
  for (const KeyCase& c : cases) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SdlIdOf(hwnd);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = c.key;
    e.key.keysym.scancode = c.scancode;
    e.key.keysym.mod = c.mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // Each press must produce exactly one recorded message.
    auto got = PumpAndTake();
    ASSERT_EQ(got.size(), 1u) << "key " << c.key;
    EXPECT_EQ(got[0].hwnd, hwnd);
    EXPECT_EQ(got[0].message, c.message) << "key " << c.key << " mod " << c.mod;
    EXPECT_EQ(got[0].wParam, c.vk) << "key " << c.key;
    // lParam is exactly 1: a repeat count of one and no other bits set.
    EXPECT_EQ(got[0].lParam, 1);
  }
}

TEST_F(WindowTest, MouseMessagesFollowSetCursorWithSignedClientCoordinates) {
  HWND hwnd = MakeTopLevel();
  ASSERT_TRUE(hwnd);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SdlIdOf(hwnd);
  e.motion.x = -5;
  e.motion.y = 70;
  // The motion is queued first, so it leads the recorded messages.
  SDL_PushEvent(&e);
  struct Button {
    Uint8 button;
    UINT message;
    WPARAM own;
  };
  const Button buttons[] = {{SDL_BUTTON_LEFT, WM_LBUTTONDOWN, MK_LBUTTON},
                            {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, MK_RBUTTON},
                            {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, MK_MBUTTON}};
  // The buttons are pressed but never released, so each later click still carries the earlier
  // buttons' flags.
  for (const Button& b : buttons) {
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = SdlIdOf(hwnd);
    press.button.button = b.button;
    press.button.state = SDL_PRESSED;
    press.button.x = 12;
    press.button.y = -3;
    SDL_PushEvent(&press);
  }
  auto got = PumpAndTake();
  // Four mouse messages, each preceded by its WM_SETCURSOR: 4 × 2 = 8.
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0].message, WM_SETCURSOR);
  EXPECT_EQ(got[0].wParam, reinterpret_cast<WPARAM>(hwnd));
  // The hit test sits in the low word and the mouse message that triggered it in the high word.
  EXPECT_EQ(got[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(got[1].message, WM_MOUSEMOVE);
  // GET_X_LPARAM sign-extends, so the negative coordinate survives the packing.
  EXPECT_EQ(GET_X_LPARAM(got[1].lParam), -5);
  EXPECT_EQ(GET_Y_LPARAM(got[1].lParam), 70);
  for (int i = 0; i < 3; ++i) {
    const Recorded& cursor = got[2 + 2 * i];
    const Recorded& click = got[3 + 2 * i];
    EXPECT_EQ(cursor.message, WM_SETCURSOR);
    EXPECT_EQ(cursor.lParam, MAKELPARAM(HTCLIENT, buttons[i].message));
    EXPECT_EQ(click.message, buttons[i].message);
    // Tested with & because the buttons pressed earlier are still held.
    EXPECT_TRUE(click.wParam & buttons[i].own);
    EXPECT_EQ(GET_X_LPARAM(click.lParam), 12);
    EXPECT_EQ(GET_Y_LPARAM(click.lParam), -3);
  }
}

TEST_F(WindowTest, CloseRequestRunsSysCommandCloseDestroy) {
  HWND hwnd = MakeTopLevel();
  ASSERT_TRUE(hwnd);
  // A single close request yields the whole chain, ending with WM_DESTROY.
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE);
  auto got = PumpAndTake();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_SYSCOMMAND);
  EXPECT_EQ(got[0].wParam, SC_CLOSE);
  EXPECT_EQ(got[1].message, WM_CLOSE);
  EXPECT_EQ(got[2].message, WM_DESTROY);
  // Afterwards the handle, its SDL window and posting to it are all gone.
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(SdlWindowFromHwnd(hwnd));
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
}

TEST_F(WindowTest, DestroyingAnOwnerDestroysItsOwnedWindowsFirst) {
  HWND owner = MakeTopLevel();
  HWND owned = Make(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, 300, 0, 50, 50, owner);
  ASSERT_TRUE(owner && owned);
  PostMessageW(owned, WM_USER, 0, 0);  // dropped with its window
  // Cleared so that only the messages sent during the destroy are counted.
  RecordedMessages().clear();
  EXPECT_TRUE(DestroyWindow(owner));
  auto got = RecordedMessages();
  // One message per window, the owned window's first.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].hwnd, owned);
  EXPECT_EQ(got[1].hwnd, owner);
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_TRUE(PumpAndTake().empty());
  // Destroying the same handle a second time fails.
  EXPECT_FALSE(DestroyWindow(owner));
}

TEST_F(WindowTest, PostedBeforeQuitBeforePaintBeforeTimer) {
  HWND hwnd = MakeTopLevel();
  ASSERT_TRUE(hwnd);
  // A 10 ms timer; the 20 ms sleep lets it come due before anything else is queued, so its last
  // place shows priority, not arrival order.
  ASSERT_TRUE(SetTimer(hwnd, 1, 10, nullptr));
  std::this_thread::sleep_for(milliseconds(20));
  InvalidateRect(hwnd, nullptr, FALSE);
  PostMessageW(hwnd, WM_USER, 7, 8);
  PostQuitMessage(3);
  MSG msg;
  // Posted messages come out first.
  ASSERT_EQ(GetMessageW(&msg, hwnd, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(msg.lParam, 8);
  ASSERT_EQ(GetMessageW(&msg, hwnd, 0, 0), 0);  // despite the window filter
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  ASSERT_EQ(GetMessageW(&msg, hwnd, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_PAINT);
  DispatchMessageW(&msg);  // validated by DefWindowProcW
  ASSERT_EQ(GetMessageW(&msg, hwnd, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 1u);
  // A timer fires again after its interval; killed, it stays silent.
  ASSERT_EQ(GetMessageW(&msg, hwnd, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_TRUE(KillTimer(hwnd, 1));
  // Killing the same id a second time fails.
  EXPECT_FALSE(KillTimer(hwnd, 1));
  // Three intervals pass with no WM_TIMER.
  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_FALSE(PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, TimersOfADestroyedWindowStop) {
  HWND hwnd = MakeTopLevel();
  ASSERT_TRUE(SetTimer(hwnd, 1, 10, nullptr));
  DestroyWindow(hwnd);
  // A destroyed handle cannot take a new timer.
  EXPECT_EQ(SetTimer(hwnd, 1, 10, nullptr), 0u);
  std::this_thread::sleep_for(milliseconds(20));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

// The procedure below captures nothing, so it converts to a plain function pointer; it reports
// through this global.
UINT_PTR g_firedTimer = 0;

TEST_F(WindowTest, ThreadTimerCallsItsProcedure) {
  // A null window with id 0 asks for a thread timer, and the returned id is the one its messages
  // carry.
  UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND hwnd, UINT message, UINT_PTR timer, DWORD) {
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    g_firedTimer = timer;
  });
  ASSERT_NE(id, 0u);
  UINT_PTR second = SetTimer(nullptr, 0, 10, nullptr);  // a second thread timer, a new id
  EXPECT_NE(second, id);
  // Killed before its 10 ms pass, so only the first timer's message arrives.
  EXPECT_TRUE(KillTimer(nullptr, second));
  MSG msg;
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, id);
  // Dispatching calls the timer's procedure instead of a window procedure.
  DispatchMessageW(&msg);
  EXPECT_EQ(g_firedTimer, id);
  EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(WindowTest, ThreadMessagesReachNoProcedure) {
  HWND hwnd = MakeTopLevel();
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 1, 5, 6));
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 2, 0, 0));
  MSG msg;
  // -1 as the window filter selects only messages posted with no window.
  const HWND threadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
  // PM_NOREMOVE leaves the message queued, so the null-filter read below still finds it.
  ASSERT_TRUE(PeekMessageW(&msg, threadOnly, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2);
  // The null filter accepts any message, and only the thread message is left.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, 5u);
  RecordedMessages().clear();
  // With no window there is no procedure to call, so dispatch returns 0 and records nothing.
  EXPECT_EQ(DispatchMessageW(&msg), 0);
  EXPECT_TRUE(RecordedMessages().empty());
}

TEST_F(WindowTest, OtherThreadsMayPost) {
  HWND hwnd = MakeTopLevel();
  std::thread poster([hwnd] {
    // Each wParam is the loop index, so arrival in order shows as consecutive values.
    for (int i = 0; i < 200; ++i) PostMessageW(hwnd, WM_USER, i, 0);
    PostQuitMessage(0);
  });
  MSG msg;
  WPARAM expected = 0;
  // Loops until WM_QUIT makes GetMessageW return 0; a -1 error return would also end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_USER) {
      EXPECT_EQ(msg.wParam, expected++);
    }
  }
  poster.join();
  EXPECT_EQ(expected, 200u);
}

TEST_F(WindowTest, GetMessageForAMissingWindowFailsInsteadOfWaiting) {
  HWND hwnd = MakeTopLevel();
  DestroyWindow(hwnd);
  MSG msg;
  // Returns -1 instead of blocking on a window that no longer exists.
  EXPECT_EQ(GetMessageW(&msg, hwnd, 0, 0), -1);
}

TEST_F(WindowTest, SourceHooksRunWhenTheQueueIsRead) {
  HWND hwnd = MakeTopLevel();
  int calls = 0;
  // The hook runs on every read of the queue; its first run posts WM_APP, which the same
  // PeekMessageW call then returns.
  int id = AddMessageSourceHook([&] {
    if (++calls == 1) PostMessageW(hwnd, WM_APP, 0, 0);
  });
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_APP);
  RemoveMessageSourceHook(id);
  // After removal the hook is not called, so calls stays at 1.
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(calls, 1);
}

TEST_F(WindowTest, FocusLeavingAllOurWindowsDeactivatesOnce) {
  HWND a = MakeTopLevel();
  HWND b = Make(0, WS_POPUP | WS_VISIBLE, 300, 0, 100, 100);
  ASSERT_TRUE(a && b);
  int deactivations = 0;
  // Pumps for a while (longer than the grace time), counting WM_ACTIVATEAPP(FALSE).
  auto pumpFor = [&](std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    // A do-while, so a zero span still pumps once.
    do {
      for (const Recorded& r : PumpAndTake())
        if (r.message == WM_ACTIVATEAPP && r.wParam == static_cast<WPARAM>(FALSE)) ++deactivations;
      std::this_thread::sleep_for(milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
  };
  PushWindowEvent(a, SDL_WINDOWEVENT_FOCUS_GAINED);
  pumpFor(milliseconds(0));
  // Focus moves to our other window, in one batch and across two.
  PushWindowEvent(a, SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(b, SDL_WINDOWEVENT_FOCUS_GAINED);
  // Focus moves within one pump here and across two pumps below.
  pumpFor(milliseconds(0));
  PushWindowEvent(b, SDL_WINDOWEVENT_FOCUS_LOST);
  pumpFor(milliseconds(0));
  PushWindowEvent(a, SDL_WINDOWEVENT_FOCUS_GAINED);
  // Waits past the grace time to show that no deactivation was merely delayed.
  pumpFor(milliseconds(400));
  EXPECT_EQ(deactivations, 0);
  // Then it leaves us: one notice once the grace time is over, however many losses follow.
  PushWindowEvent(a, SDL_WINDOWEVENT_FOCUS_LOST);
  // Polls until the deactivation arrives once the grace time is over.
  EXPECT_TRUE(sw_test::WaitUntil([&] {
    pumpFor(milliseconds(0));
    return deactivations > 0;
  }));
  // A further loss while already inactive adds no second notice.
  PushWindowEvent(b, SDL_WINDOWEVENT_FOCUS_LOST);
  pumpFor(milliseconds(400));
  EXPECT_EQ(deactivations, 1);
}

TEST_F(WindowTest, DefaultProcedureHidesNothingButSetsTheClassCursor) {
  HWND hwnd = MakeTopLevel();
  // Over the client area the default procedure handles WM_SETCURSOR and returns TRUE.
  EXPECT_EQ(DefWindowProcW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  // SetCursor returns the cursor it replaces, the arrow set by the call above, and a null cursor
  // hides the SDL cursor.
  EXPECT_EQ(SetCursor(nullptr), LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  BOOL old = TRUE;
  // The previous running state comes back through old, which is FALSE here.
  EXPECT_TRUE(SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, TRUE, &old, 0));
  EXPECT_FALSE(old);
}

}  // namespace
