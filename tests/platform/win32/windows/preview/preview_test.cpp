// Embedding into a parent X11 window. Needs an X server (the test command runs it under
// xvfb-run).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "platform/win32/sdl_window.h"
#include "platform/win32/winuser.h"
#include "tests/support/message_pump.h"
#include "tests/support/window_class.h"
#include "tests/support/x11_display.h"

namespace {

// Counts WM_DESTROY across the preview windows; each test resets it before the step it checks.
int g_destroyed = 0;

LRESULT PreviewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) ++g_destroyed;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// An X window id passed as an HWND is how a foreign parent window is named to CreateWindowExW and
// GetClientRect.
HWND AsHwnd(Window xid) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(xid)); }

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_DISPLAY();
    // Forces SDL onto X11 so the child is a real X window that can sit inside parent_.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    display_ = XOpenDisplay(nullptr);
    ASSERT_TRUE(display_);
    // A 152x112 parent; the child must come out the same size.
    parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 152, 112, 0, 0, 0);
    XMapWindow(display_, parent_);
    // Flushes the create and map requests so the window exists on the server before any other
    // client looks it up.
    XSync(display_, False);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }
  HWND MakeChild(HWND parent) {
    RECT rc;
    // When the parent's size can't be read, 10x10 is used so creation still goes ahead and any
    // failure comes from the missing parent itself.
    if (!GetClientRect(parent, &rc)) rc = {0, 0, 10, 10};
    return CreateWindowExW(0, TestWindowClass(u"PreviewClass", PreviewProc), u"preview",
                           WS_CHILD | WS_VISIBLE, 0, 0, rc.right, rc.bottom, parent, nullptr, nullptr,
                           nullptr);
  }
  Display* display_ = nullptr;
  Window parent_ = 0;
};

TEST_F(PreviewTest, ChildFillsTheParentAndEndsWithIt) {
  RECT rc;
  ASSERT_TRUE(GetClientRect(AsHwnd(parent_), &rc));
  EXPECT_EQ(rc.right, 152);
  EXPECT_EQ(rc.bottom, 112);
  HWND child = MakeChild(AsHwnd(parent_));
  ASSERT_TRUE(child);
  SDL_Window* sdl = SdlWindowFromHwnd(child);
  ASSERT_TRUE(sdl);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
  SDL_GLContext gl = SDL_GL_CreateContext(sdl);
  EXPECT_TRUE(gl) << SDL_GetError();
  if (gl) SDL_GL_DeleteContext(gl);
  RECT client;
  ASSERT_TRUE(GetClientRect(child, &client));
  EXPECT_EQ(client.right, 152);
  EXPECT_EQ(client.bottom, 112);

  // Our X window is a child of the parent.
  Window root, reportedParent, *children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(display_, parent_, &root, &reportedParent, &children, &count));
  // Exactly one child, the SDL window placed under parent_.
  EXPECT_EQ(count, 1u);
  if (children) XFree(children);

  // The parent going away destroys the child window: WM_DESTROY arrives.
  g_destroyed = 0;
  // Destroying the X parent also destroys its children on the server; the child HWND must then be
  // torn down and see WM_DESTROY once.
  XDestroyWindow(display_, parent_);
  XSync(display_, False);
  EXPECT_TRUE(sw_test::PumpMessagesUntil([&] { return !IsWindow(child); }));
  EXPECT_EQ(g_destroyed, 1);
}

TEST_F(PreviewTest, MissingParentFailsAtOnce) {
  Window gone = parent_;
  XDestroyWindow(display_, gone);
  XSync(display_, False);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(MakeChild(AsHwnd(gone)));
  // Failure must come promptly, not after a timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(PreviewTest, DestroyingTheChildLeavesTheParent) {
  HWND child = MakeChild(AsHwnd(parent_));
  ASSERT_TRUE(child);
  g_destroyed = 0;
  EXPECT_TRUE(DestroyWindow(child));
  EXPECT_EQ(g_destroyed, 1);
  Window root, reportedParent, *children = nullptr;
  // Starts at 9 so a call that left count untouched could not pass as zero children.
  unsigned count = 9;
  ASSERT_TRUE(XQueryTree(display_, parent_, &root, &reportedParent, &children, &count));
  EXPECT_EQ(count, 0u);
  if (children) XFree(children);
  // TearDown only closes the display, so the parent is destroyed here.
  XDestroyWindow(display_, parent_);
  XSync(display_, False);
}

}  // namespace
