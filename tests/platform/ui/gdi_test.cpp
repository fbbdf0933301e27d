/*
 * Tests the GDI layer, first on an off-screen 400 x 200 image context and then on SDL windows. The
 * ImageDc fixture makes a fresh image context for each test and deletes it afterwards. Its tests
 * read back exact pixels with GetPixel after FillRect, FrameRect, clip exclusion and DrawTextW.
 * The window tests register a class whose procedure paints white through BeginPaint, then
 * invalidate parts of the window. They compare the window's image, read through GetDC, with the
 * OpenGL front buffer read by Shown, both alone and with a Direct3D 9 device presenting into the
 * same window.
 */
#include <epoxy/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/gl_runtime.h"
#include "platform/ui/wingdi.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/winuser.h"

namespace {

// A Win32 system colour brush is its colour index plus one; the tests below expect it to paint the
// same colour as kWhite.
const HBRUSH kWindowBrush = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

class ImageDc : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dc_ = CreateImageDC(400, 200)); }
  void TearDown() override { EXPECT_TRUE(DeleteDC(dc_)); }
  HBRUSH Black() { return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)); }
  // The bounding box of pixels that are not white inside r.
  RECT InkBox(const RECT& r) {
    // The box starts inverted, with left at r.right and right at r.left, so with no ink right
    // stays at r.left and left >= right; callers test ink.left < ink.right for "something drawn".
    RECT box{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (GetPixel(dc_, x, y) != kWhite) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          // Right and bottom are exclusive, one past the last inked pixel, as in RECT.
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }
  HDC dc_ = nullptr;
};

TEST_F(ImageDc, FillAndFramePaintExactPixels) {
  RECT all{0, 0, 400, 200}, panel{10, 20, 50, 60};
  // Black first, so the white panel and its frame differ from their surroundings; FrameRect draws
  // a one pixel border on panel's innermost columns and rows, x 10 and 49 and y 20 and 59.
  ASSERT_TRUE(FillRect(dc_, &all, Black()));
  ASSERT_TRUE(FillRect(dc_, &panel, kWindowBrush));
  ASSERT_TRUE(FrameRect(dc_, &panel, Black()));
  struct Case { int x, y; COLORREF want; } cases[] = {
      {9, 30, kBlack},  {10, 30, kBlack}, {11, 30, kWhite},  // left edge is inside
      {48, 30, kWhite}, {49, 30, kBlack}, {50, 30, kBlack},  // right edge is right - 1
      {30, 20, kBlack}, {30, 21, kWhite}, {30, 58, kWhite}, {30, 59, kBlack},
      {30, 60, kBlack}, {11, 21, kWhite}, {48, 58, kWhite},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPixel(dc_, c.x, c.y), c.want) << c.x << "," << c.y;
  // Column 400 is one past the 400 pixel width, outside the image.
  EXPECT_EQ(GetPixel(dc_, 400, 0), CLR_INVALID);
  // Unknown brushes and contexts fail without drawing.
  EXPECT_FALSE(FillRect(dc_, &all, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(0x12345678))));
  EXPECT_FALSE(FillRect(reinterpret_cast<HDC>(static_cast<ULONG_PTR>(0x1234)), &all, Black()));
  // 30,30 lies inside the white panel, so black there would mean a failed call still drew.
  EXPECT_EQ(GetPixel(dc_, 30, 30), kWhite);
}

TEST_F(ImageDc, ExcludedRectanglesKeepTheirPixels) {
  RECT all{0, 0, 400, 200}, panel{100, 50, 200, 100};
  FillRect(dc_, &all, kWindowBrush);
  // A full clip area with a hole is no longer one rectangle, hence COMPLEXREGION; the hole covers
  // x 100..199 and y 50..99, with right and bottom exclusive.
  EXPECT_EQ(ExcludeClipRect(dc_, panel.left, panel.top, panel.right, panel.bottom), COMPLEXREGION);
  FillRect(dc_, &all, Black());
  EXPECT_EQ(GetPixel(dc_, 100, 50), kWhite);
  EXPECT_EQ(GetPixel(dc_, 199, 99), kWhite);
  // One column left of the hole, x 200 and y 100 lie outside its exclusive edges and take the
  // black fill.
  EXPECT_EQ(GetPixel(dc_, 99, 50), kBlack);
  EXPECT_EQ(GetPixel(dc_, 200, 99), kBlack);
  EXPECT_EQ(GetPixel(dc_, 150, 100), kBlack);
  // Excluding the whole image leaves nowhere to draw, so the next white fill changes nothing and
  // 0,0 keeps its black.
  EXPECT_EQ(ExcludeClipRect(dc_, 0, 0, 400, 200), NULLREGION);
  FillRect(dc_, &all, kWindowBrush);
  EXPECT_EQ(GetPixel(dc_, 0, 0), kBlack);
}

TEST_F(ImageDc, CalcRectHeightGrowsWithTextAndNarrowerWidth) {
  RECT all{0, 0, 400, 200};
  FillRect(dc_, &all, kWindowBrush);
  const UINT calc = DT_CALCRECT | DT_WORDBREAK | DT_CENTER;
  auto height = [&](const std::u16string& text, int width) {
    // A one pixel tall rectangle at top 7: the checks below show DT_CALCRECT rewrites the bottom
    // to top plus the returned height and leaves the right edge at the given width.
    RECT rc{5, 7, 5 + width, 8};
    int h = DrawTextW(dc_, text.c_str(), -1, &rc, calc);
    EXPECT_EQ(rc.bottom, 7 + h);
    EXPECT_EQ(rc.right, 5 + width);
    return h;
  };
  const std::u16string word = u"Word ";
  std::u16string shortText = word, longText;
  for (int i = 0; i < 40; ++i) longText += word;
  int one = height(shortText, 300);
  EXPECT_GT(one, 8);
  EXPECT_LT(one, 30);
  int wide = height(longText, 300);
  int narrow = height(longText, 120);
  // 40 copies of "Word " (200 characters) cannot fit one 300 pixel line, so they wrap to at least
  // three lines, and at 120 pixels to more still.
  EXPECT_GE(wide, 3 * one);
  EXPECT_GT(narrow, wide);
  EXPECT_EQ(height(u"", 300), 0);
  // Measuring draws nothing.
  EXPECT_EQ(InkBox(all).right, all.left);
  // A count shorter than the text measures only that part.
  RECT rc{0, 0, 300, 0};
  // The first 5 characters are exactly one "Word ", the same as shortText, so the height must
  // equal one.
  EXPECT_EQ(DrawTextW(dc_, longText.c_str(), 5, &rc, calc), one);
}

TEST_F(ImageDc, CentredTextIsCentredTopAlignedAndClipped) {
  RECT all{0, 0, 400, 200};
  FillRect(dc_, &all, kWindowBrush);
  RECT rc{50, 40, 350, 190};
  const char16_t* text = u"No preview available";
  // Without DT_CALCRECT the call draws and still returns the text height.
  int h = DrawTextW(dc_, text, -1, &rc, DT_WORDBREAK | DT_CENTER);
  ASSERT_GT(h, 0);
  RECT ink = InkBox(all);
  ASSERT_LT(ink.left, ink.right) << "nothing drawn";
  // The rectangle's horizontal centre is (50 + 350) / 2 = 200, and the inked span must centre
  // there within 3 pixels.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 200.0, 3.0);
  // DT_CENTER without DT_VCENTER keeps text at the top: ink starts at or below 40 and ends within
  // the returned height.
  EXPECT_GE(ink.top, 40);
  EXPECT_LE(ink.bottom, 40 + h);

  // Wrapped text stays inside a small rectangle: lines below it are cut off.
  FillRect(dc_, &all, kWindowBrush);
  // Ten words wrapped at 60 pixels need more lines than 20 pixels hold; InkBox over the whole
  // image proves no line spills out.
  RECT small{20, 20, 80, 40};
  std::u16string many = u"one two three four five six seven eight nine ten";
  DrawTextW(dc_, many.c_str(), -1, &small, DT_WORDBREAK | DT_CENTER);
  ink = InkBox(all);
  ASSERT_LT(ink.left, ink.right);
  EXPECT_GE(ink.left, 20);
  EXPECT_GE(ink.top, 20);
  EXPECT_LE(ink.right, 80);
  EXPECT_LE(ink.bottom, 40);
}

TEST_F(ImageDc, TextUsesTheContextColoursAndOpaqueBackground) {
  RECT all{0, 0, 400, 200};
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  // SetTextColor returns the previous colour, and a new context starts with black text.
  EXPECT_EQ(SetTextColor(dc_, RGB(255, 0, 0)), kBlack);
  RECT rc{0, 0, 400, 100};
  int h = DrawTextW(dc_, u"MMMM", -1, &rc, DT_CENTER);
  bool red = false, white = false;
  for (int y = 0; y < h; ++y)
    for (int x = 150; x < 250; ++x) {
      COLORREF c = GetPixel(dc_, x, y);
      red |= c == RGB(255, 0, 0);
      white |= c == kWhite;
    }
  EXPECT_TRUE(red);
  EXPECT_TRUE(white) << "the opaque background is white";
  // y 150 is below the 0..99 text rectangle, so the opaque background has not spread there and the
  // gray fill shows.
  EXPECT_EQ(GetPixel(dc_, 5, 150), RGB(128, 128, 128));
}

// A pixel of what the window shows (its front buffer), or CLR_INVALID.
COLORREF Shown(sw::d3d9::GlRuntime* gl, HWND hwnd, int x, int y) {
  SDL_Window* window = SdlWindowFromHwnd(hwnd);
  bool own = false;
  // CLR_INVALID when there is no runtime, no SDL window behind hwnd, or no context can be made
  // current for it.
  if (!gl || !window || !gl->MakeCurrentForPresent(window, &own)) return CLR_INVALID;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  unsigned char px[4] = {};
  // GL_FRONT holds what was last presented; the read buffer goes back to GL_BACK afterwards for
  // later reads through this context.
  glReadBuffer(GL_FRONT);
  // OpenGL rows count from the bottom, so window row y is GL row h - 1 - y; in an 80 pixel
  // drawable, row 5 is GL row 74.
  glReadPixels(x, h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glReadBuffer(GL_BACK);
  return RGB(px[0], px[1], px[2]);
}

// A window procedure that paints its whole client area white and records erases.
std::vector<UINT> g_messages;
LRESULT PaintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Every message is recorded so tests can count WM_ERASEBKGND.
  g_messages.push_back(msg);
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint's context clips to the invalid area, so filling the whole client rectangle paints
    // only what was invalidated.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, kWindowBrush);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// A 120 x 80 window of class className painted by PaintProc, with nothing left to paint.
HWND NewPaintedWindow(const char16_t* className) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PaintProc;
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, className, u"gdi", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr,
                              nullptr, nullptr);
  // Validating at once clears the initial invalid area, so nothing is painted until a test
  // invalidates part of the window.
  if (hwnd) ValidateRect(hwnd, nullptr);
  return hwnd;
}

TEST(WindowPaint, BeginPaintClipsToTheInvalidRectAndValidatesIt) {
  ASSERT_TRUE(EnsureSdlVideo());
  HWND hwnd = NewPaintedWindow(u"GdiTestClass");
  ASSERT_TRUE(hwnd);
  auto gl = sw::d3d9::GlRuntime::Get();  // made after the window, as in the program
  g_messages.clear();
  RECT part{10, 10, 30, 20};
  // FALSE asks for no erase, so no WM_ERASEBKGND should arrive; part covers x 10..29 and y 10..19.
  InvalidateRect(hwnd, &part, FALSE);
  UpdateWindow(hwnd);
  HDC dc = GetDC(hwnd);
  ASSERT_TRUE(dc);
  EXPECT_EQ(GetPixel(dc, 10, 10), kWhite);
  EXPECT_EQ(GetPixel(dc, 29, 19), kWhite);
  // x 30 is part's exclusive right edge and 5,5 was never invalid, so both keep the image's
  // initial black.
  EXPECT_EQ(GetPixel(dc, 30, 19), kBlack);
  EXPECT_EQ(GetPixel(dc, 5, 5), kBlack);
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  // The window shows the image, top row first.
  EXPECT_EQ(Shown(gl.get(), hwnd, 15, 15), kWhite);
  EXPECT_EQ(Shown(gl.get(), hwnd, 5, 5), kBlack);
  RECT left;
  // BeginPaint and EndPaint left nothing invalid, so GetUpdateRect reports no update area.
  EXPECT_FALSE(GetUpdateRect(hwnd, &left, FALSE));
  EXPECT_EQ(std::count(g_messages.begin(), g_messages.end(), WM_ERASEBKGND), 0);

  // An erasing invalidation asks the procedure to erase first; a device that owns the
  // window keeps the image off screen but painting still happens.
  SetWindowOwnedByDevice(hwnd, true);
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
  EXPECT_EQ(std::count(g_messages.begin(), g_messages.end(), WM_ERASEBKGND), 1);
  dc = GetDC(hwnd);
  // The image takes the erase and paint even while the device owns the window.
  EXPECT_EQ(GetPixel(dc, 5, 5), kWhite);
  ReleaseDC(hwnd, dc);
  EXPECT_EQ(Shown(gl.get(), hwnd, 5, 5), kBlack) << "the device's picture stays";
  SetWindowOwnedByDevice(hwnd, false);
  DestroyWindow(hwnd);
  ForgetWindowCanvas(hwnd);
  PAINTSTRUCT ps;
  // Once the canvas is forgotten, BeginPaint has no image to hand out and returns null.
  EXPECT_EQ(BeginPaint(hwnd, &ps), nullptr);
}

TEST(WindowPaint, ADevicePresentingInTheWindowLetsGoOfThePaintedImage) {
  ASSERT_TRUE(EnsureSdlVideo());
  HWND hwnd = NewPaintedWindow(u"GdiDeviceClass");
  ASSERT_TRUE(hwnd);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  // Without a Direct3D object the window is destroyed before skipping.
  if (!d3d) {
    DestroyWindow(hwnd);
    GTEST_SKIP() << "no OpenGL 3.3 core context";
  }
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  // A windowed device with copy swap presents into the same window that GDI paints.
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  IDirect3DDevice9* dev = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev),
            D3D_OK);
  auto gl = sw::d3d9::GlRuntime::Get();
  const COLORREF red = RGB(255, 0, 0);
  auto presentRed = [&] {
    // 0xFFFF0000 is opaque red in ARGB order, matching RGB(255, 0, 0) from Shown.
    EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  };
  // Painted while the device owns the window: kept off screen.
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  // WindowHasImage tells whether the window still keeps a painted image.
  EXPECT_TRUE(WindowHasImage(hwnd));
  // A context still drawing into the image keeps it through a present.
  HDC open = GetDC(hwnd);
  presentRed();
  EXPECT_TRUE(WindowHasImage(hwnd));
  EXPECT_EQ(GetPixel(open, 5, 5), kWhite);
  ReleaseDC(hwnd, open);
  // Once the device's picture is on screen, the image painted under it is let go.
  presentRed();
  // With no context open any more, this second present lets the painted image go.
  EXPECT_FALSE(WindowHasImage(hwnd));
  EXPECT_EQ(Shown(gl.get(), hwnd, 5, 5), red);
  // Painting again paints into a new image; the device's picture stays on screen.
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  HDC dc = GetDC(hwnd);
  // White again at 5,5: the repaint went into a fresh image.
  EXPECT_EQ(GetPixel(dc, 5, 5), kWhite);
  ReleaseDC(hwnd, dc);
  EXPECT_EQ(Shown(gl.get(), hwnd, 5, 5), red);
  // Zero means this was the device's last reference.
  EXPECT_EQ(dev->Release(), 0u);
  d3d->Release();
  DestroyWindow(hwnd);
  ForgetWindowCanvas(hwnd);
}

}  // namespace
