/*
 * Checks the window layer: how window styles map onto SDL window flags and geometry, which window
 * creations and class registrations fail, how invalidation and WM_PAINT behave, and how UnionRect
 * treats empty rectangles. Most tests use WindowTest, whose Make helper creates recording windows
 * that TearDown destroys, and read the queue directly with PeekMessageW. MakeTopLevel windows are
 * 200x100 at the origin, the size the paint tests rely on.
 */
#include <chrono>

#include "test_window.h"

namespace {

TEST_F(WindowTest, FullScreenWindowIsBorderlessTopmostAtItsRectangle) {
  // WS_EX_TOPMOST with WS_POPUP maps to an always-on-top borderless SDL window.
  HWND hwnd = Make(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, 800, 0, 640, 480);
  ASSERT_TRUE(hwnd);
  SDL_Window* sdl = SdlWindowFromHwnd(hwnd);
  Uint32 flags = SDL_GetWindowFlags(sdl);
  EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
  EXPECT_TRUE(flags & SDL_WINDOW_ALWAYS_ON_TOP);
  EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
  RECT client, window;
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  ASSERT_TRUE(GetWindowRect(hwnd, &window));
  EXPECT_EQ(window.left, 800);
  EXPECT_EQ(window.top, 0);
  POINT p{810, 25};
  // With no border the client origin equals the window origin, so (810,25) minus (800,0) gives
  // (10,25).
  ASSERT_TRUE(ScreenToClient(hwnd, &p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 25);

  // Moves to the origin and shrinks to 320x200; right and bottom follow as position plus size.
  EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 320, 200, SWP_NOACTIVATE));
  ASSERT_TRUE(GetWindowRect(hwnd, &window));
  EXPECT_EQ(window.left, 0);
  EXPECT_EQ(window.right, 320);
  EXPECT_EQ(window.bottom, 200);
}

TEST_F(WindowTest, TestWindowIsCaptionedWithA600By400ClientArea) {
  const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT rc{50, 50, 650, 450};
  // Grows the 600x400 rectangle outward by the caption and frame, so the window made from it has
  // exactly that client area.
  ASSERT_TRUE(AdjustWindowRect(&rc, style, FALSE));
  HWND hwnd = Make(0, style, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  ASSERT_TRUE(hwnd);
  Uint32 flags = SDL_GetWindowFlags(SdlWindowFromHwnd(hwnd));
  EXPECT_FALSE(flags & SDL_WINDOW_BORDERLESS);
  // No WS_THICKFRAME in the style, so the SDL window is not resizable.
  EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
  EXPECT_FALSE(flags & SDL_WINDOW_ALWAYS_ON_TOP);
  RECT client;
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right - client.left, 600);
  EXPECT_EQ(client.bottom - client.top, 400);
  EXPECT_STREQ(SDL_GetWindowTitle(SdlWindowFromHwnd(hwnd)), "test");
}

TEST_F(WindowTest, CreationFailsForUnknownClassesAndMissingParents) {
  EXPECT_FALSE(CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr));
  // A preview parent that does not exist, a parent id too large for X11, and a null
  // parent all fail at once (no X11 under the offscreen driver fails likewise).
  const HWND parents[] = {reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1FFFFFF0)),
                          reinterpret_cast<HWND>(~static_cast<ULONG_PTR>(0) >> 1), nullptr};
  for (HWND parent : parents) {
    // Timed per parent: each failure must come at once, not after waiting on the display server.
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Make(0, WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
  RECT rc;
  // The unknown parent has no client rectangle either.
  EXPECT_FALSE(GetClientRect(parents[0], &rc));
}

TEST_F(WindowTest, ClassRegistrationRules) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = u"OneClass";
  ATOM atom = RegisterClassW(&wc);
  ASSERT_NE(atom, 0);
  wc.lpszClassName = u"ONECLASS";  // names are case-insensitive
  EXPECT_EQ(RegisterClassW(&wc), 0);
  // An empty class name is refused.
  wc.lpszClassName = u"";
  EXPECT_EQ(RegisterClassW(&wc), 0);
  wc.lpszClassName = u"Other";
  // A class without a window procedure is refused.
  wc.lpfnWndProc = nullptr;
  EXPECT_EQ(RegisterClassW(&wc), 0);
  // MAKEINTRESOURCEW lets the atom from registration name the class in place of its string.
  HWND byAtom = CreateWindowExW(0, MAKEINTRESOURCEW(atom), nullptr, WS_POPUP, 0, 0, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(byAtom);
  EXPECT_FALSE(UnregisterClassW(u"oneclass", nullptr));  // still in use
  DestroyWindow(byAtom);
  // Once its last window is gone the class can be unregistered, by a name in any case, and
  // creating by name then fails.
  EXPECT_TRUE(UnregisterClassW(u"oneclass", nullptr));
  EXPECT_FALSE(CreateWindowExW(0, u"OneClass", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr));
}

TEST_F(WindowTest, ClassIconComesFromTheIconSource) {
  std::vector<WORD> asked;
  // The source is asked for the icon when a window of the class is created, and receives the
  // resource id given to LoadIconW.
  SetWindowIconSource([&](WORD id) {
    asked.push_back(id);
    return SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  });
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(101));
  wc.lpszClassName = u"IconClass";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND hwnd = CreateWindowExW(0, u"IconClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  // Asked exactly once, with id 101.
  EXPECT_EQ(asked, std::vector<WORD>{101});
  // Resets the source, since the lambda refers to a local vector that is gone once this test ends.
  SetWindowIconSource(nullptr);
  DestroyWindow(hwnd);
  UnregisterClassW(u"IconClass", nullptr);
}

TEST_F(WindowTest, InvalidRegionIsTheClippedUnionAndPaintsWhenIdle) {
  HWND hwnd = MakeTopLevel();  // 200 x 100
  ASSERT_TRUE(hwnd);
  RECT a{10, 10, 20, 20}, b{150, 50, 400, 400}, update;
  ValidateRect(hwnd, nullptr);  // a new window starts invalid
  InvalidateRect(hwnd, &a, FALSE);
  InvalidateRect(hwnd, &b, FALSE);
  // The union {10,10,400,400} is clipped to the 200x100 client area, giving {10,10,200,100}.
  ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.top, 10);
  EXPECT_EQ(update.right, 200);
  EXPECT_EQ(update.bottom, 100);
  RECT outside{300, 300, 310, 310};
  ValidateRect(hwnd, nullptr);
  // A rectangle wholly outside the client area clips to nothing, so no update region remains.
  InvalidateRect(hwnd, &outside, TRUE);
  EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));

  // WM_PAINT waits for the posted messages and comes again until validated.
  InvalidateRect(hwnd, nullptr, TRUE);
  PostMessageW(hwnd, WM_USER, 0, 0);
  MSG msg;
  // The posted WM_USER comes out first even though the invalidation came before it; WM_PAINT is
  // produced only when no posted message is waiting.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  // Peeking without dispatching leaves the region invalid, so WM_PAINT comes again.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  RECT taken;
  bool erase = false;
  // TakeUpdateRegion hands over the region and the erase request from InvalidateRect(..., TRUE)
  // and validates the window, so the queue is then empty.
  ASSERT_TRUE(TakeUpdateRegion(hwnd, &taken, &erase));
  EXPECT_TRUE(erase);
  EXPECT_EQ(taken.right, 200);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

  // UpdateWindow paints at once.
  InvalidateRect(hwnd, nullptr, FALSE);
  RecordedMessages().clear();
  // UpdateWindow calls the procedure directly with WM_PAINT instead of queueing it, and
  // DefWindowProcW then validates the window.
  UpdateWindow(hwnd);
  ASSERT_EQ(RecordedMessages().size(), 1u);
  EXPECT_EQ(RecordedMessages()[0].message, WM_PAINT);
  EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
}

TEST_F(WindowTest, ExposureInvalidatesTheWholeWindow) {
  HWND hwnd = MakeTopLevel();
  ASSERT_TRUE(hwnd);
  // An exposed event pushed through SDL becomes a WM_PAINT for this window with the whole 200x100
  // client area invalid.
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_EXPOSED);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  EXPECT_EQ(msg.hwnd, hwnd);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  EXPECT_EQ(update.right, 200);
  EXPECT_EQ(update.bottom, 100);
}

TEST(Rects, UnionTreatsEmptyRectanglesAsAbsent) {
  struct Case {
    RECT a, b, want;
    BOOL result;
  };
  // A rectangle with right <= left or bottom <= top is ignored: {3,3,3,9} has zero width, so the
  // union is just a. When both are empty the result is all zeros and FALSE.
  const Case cases[] = {
      {{0, 0, 10, 10}, {20, 5, 30, 40}, {0, 0, 30, 40}, TRUE},
      {{0, 0, 0, 10}, {20, 5, 30, 40}, {20, 5, 30, 40}, TRUE},
      {{-5, -5, 1, 1}, {3, 3, 3, 9}, {-5, -5, 1, 1}, TRUE},
      {{0, 0, 0, 0}, {5, 5, 1, 1}, {0, 0, 0, 0}, FALSE},
  };
  for (const Case& c : cases) {
    // Filled with 99s so each case shows UnionRect writes every field, even when it returns FALSE.
    RECT out{99, 99, 99, 99};
    EXPECT_EQ(UnionRect(&out, &c.a, &c.b), c.result);
    EXPECT_EQ(out.left, c.want.left);
    EXPECT_EQ(out.top, c.want.top);
    EXPECT_EQ(out.right, c.want.right);
    EXPECT_EQ(out.bottom, c.want.bottom);
  }
}

}  // namespace
