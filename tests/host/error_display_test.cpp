// Error texts, the message box and the moving message panel.
#include <gtest/gtest.h>

#include "host/d3d_screensaver.h"

namespace {

// Each listed code maps to its own message. Codes without one, including S_OK and E_INVALIDARG,
// get the unspecified-problem text, as does D3DAPPERR_INITDEVICEOBJECTSFAILED.
TEST(ErrorText, EveryCodeHasItsTextAndOthersTheUnspecifiedOne) {
  const struct {
    HRESULT code;
    const char* text;
  } rows[] = {
      {E_FAIL, "There was an unspecified problem with this screen saver."},
      {D3DAPPERR_NODIRECT3D,
       "Direct3D 8.0 could not be initialized.  Please install the latest version of DirectX."},
      {D3DAPPERR_NOHALTHISMODE, "Could not initialize the screen saver."},
      {D3DAPPERR_CREATEDEVICEFAILED, "Could not create the Direct3D device."},
      {D3DAPPERR_NOCOMPATIBLEDEVICES, "Could not find any compatible Direct3D devices."},
      {D3DAPPERR_NOHARDWAREDEVICE, "No hardware-accelerated Direct3D devices were found."},
      {D3DAPPERR_HALNOTCOMPATIBLE,
       "This screen saver requires functionality that is not available on your Direct3D hardware "
       "accelerator."},
      {D3DAPPERR_NOWINDOWEDHAL,
       "This screen saver requires functionality that is not available on your Direct3D hardware "
       "accelerator with the current desktop display settings."},
      {D3DAPPERR_MEDIANOTFOUND, "Could not load required media."},
      {D3DAPPERR_RESIZEFAILED, "Could not reset the Direct3D device."},
      {E_OUTOFMEMORY, "Not enough memory."},
      {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
      {D3DAPPERR_NOPREVIEW, "No preview available"},
      {D3DAPPERR_INITDEVICEOBJECTSFAILED, "There was an unspecified problem with this screen saver."},
      {S_OK, "There was an unspecified problem with this screen saver."},
      {E_INVALIDARG, "There was an unspecified problem with this screen saver."},
  };
  CD3DScreensaver saver;
  for (const auto& row : rows) {
    WCHAR text[400] = {};
    const BOOL own = saver.GetErrorText(row.code, text, 400);
    EXPECT_EQ(Utf16ToUtf8(text), row.text) << std::hex << row.code;
    // The return value is nonzero exactly when ErrorTextId gives something other than 2100, or for
    // E_FAIL, whose text is the unspecified one.
    EXPECT_EQ(own != FALSE, ErrorTextId(row.code) != 2100 || row.code == E_FAIL);
  }
  // A small buffer gets what fits, terminated.
  WCHAR small[8];
  saver.GetErrorText(E_OUTOFMEMORY, small, 8);
  EXPECT_EQ(Utf16ToUtf8(small), "Not eno");
}

TEST(ErrorText, MessageBoxShowsTheTextUnderTheWindowTitle) {
  std::vector<MessageBoxRecord> shown;
  // The recorder answers every box with IDOK. It is cleared right after ShowError so the lambda,
  // which refers to this local vector, is not called once the vector is gone.
  SetMessageBoxRecorder([&](const MessageBoxRecord& r) {
    shown.push_back(r);
    return IDOK;
  });
  CD3DScreensaver saver;
  FormatWTo(saver.windowTitle, 200, u"Vivarell");
  // ShowError hands back the code it was given after showing the box.
  EXPECT_EQ(saver.ShowError(D3DAPPERR_MEDIANOTFOUND), D3DAPPERR_MEDIANOTFOUND);
  SetMessageBoxRecorder(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Could not load required media.");
  EXPECT_EQ(shown[0].caption, u"Vivarell");
  EXPECT_EQ(shown[0].type, MB_ICONERROR);
}

// For the 1000 x 800 area at left 100, the panel is 300 x 150. It is centred at x = 100 + (1000 -
// 300) / 2 = 450 and y = (800 - 150) / 2 = 325. The speeds are a tenth of the width and a
// twentieth of the height. After 0.5 s: 450 + 50 = 500 and 325 + 20 = 345.
TEST(MessagePanel, StartsCentredWithSpeedsFromTheArea) {
  MonitorRecord m{};
  const RECT area{100, 0, 1100, 800};
  EXPECT_TRUE(StepMessagePanel(m, area, 0, false));
  EXPECT_EQ(m.panelX, 450);
  EXPECT_EQ(m.panelY, 325);
  EXPECT_EQ(m.panelWidth, 300);
  EXPECT_EQ(m.panelHeight, 150);
  EXPECT_EQ(m.panelSpeedX, 100);
  EXPECT_EQ(m.panelSpeedY, 40);
  EXPECT_TRUE(StepMessagePanel(m, area, 0.5f, false));
  EXPECT_EQ(m.panelX, 500);
  EXPECT_EQ(m.panelY, 345);
}

TEST(MessagePanel, BouncesOffEveryEdge) {
  // Test window: 600 x 400, so 60 and 20 pixels per second.
  MonitorRecord m{};
  const RECT area{0, 0, 600, 400};
  StepMessagePanel(m, area, 0, false);
  EXPECT_EQ(m.panelSpeedX, 60);
  EXPECT_EQ(m.panelSpeedY, 20);
  // 150 px to the right edge: 2.5 s of travel, then the step that would cross it turns.
  for (int i = 0; i < 5; ++i) StepMessagePanel(m, area, 0.5f, false);
  EXPECT_EQ(m.panelX, 300);
  EXPECT_EQ(m.panelSpeedX, 60);
  // This step would take x from 300 to 330, past the limit of 600 - 300. Instead the speed flips
  // and x moves back to 300 - 30 = 270.
  StepMessagePanel(m, area, 0.5f, false);
  EXPECT_EQ(m.panelSpeedX, -60);
  EXPECT_EQ(m.panelX, 270);
  // Across to the left edge and back.
  for (int i = 0; i < 9; ++i) StepMessagePanel(m, area, 0.5f, false);
  EXPECT_EQ(m.panelX, 0);
  StepMessagePanel(m, area, 0.5f, false);
  EXPECT_EQ(m.panelSpeedX, 60);
  EXPECT_EQ(m.panelX, 30);
  // Vertically: top at 125 + 20 t; the bottom edge (top 250) turns it after 6 s.
  MonitorRecord v{};
  StepMessagePanel(v, area, 0, false);
  for (int i = 0; i < 12; ++i) StepMessagePanel(v, area, 0.5f, false);
  // Twelve half-second steps give 125 + 12 × 10 = 245. The next would reach 255, past 250, so it
  // turns and lands at 245 - 10 = 235.
  EXPECT_EQ(v.panelY, 245);
  EXPECT_GT(v.panelSpeedY, 0);
  StepMessagePanel(v, area, 0.5f, false);
  EXPECT_LT(v.panelSpeedY, 0);
  EXPECT_EQ(v.panelY, 235);
}

// In preview the panel covers the whole 152 x 112 area from the origin. The later step returns
// false and leaves it in place.
TEST(MessagePanel, PreviewFillsTheWindowAndStays) {
  MonitorRecord m{};
  const RECT area{0, 0, 152, 112};
  EXPECT_TRUE(StepMessagePanel(m, area, 0, true));
  EXPECT_EQ(m.panelX, 0);
  EXPECT_EQ(m.panelWidth, 152);
  EXPECT_EQ(m.panelHeight, 112);
  EXPECT_FALSE(StepMessagePanel(m, area, 1.0f, true));
  EXPECT_EQ(m.panelX, 0);
}

// The edges come from truncating the float sums, not from adding to a truncated position: right =
// 289.3 gives 289 (not -10 + 300 = 290), and bottom = 155.9 gives 155.
TEST(MessagePanel, RectangleTruncatesTowardZero) {
  MonitorRecord m{};
  m.panelX = -10.7f;
  m.panelY = 5.9f;
  m.panelWidth = 300;
  m.panelHeight = 150;
  const RECT r = PanelRect(m);
  EXPECT_EQ(r.left, -10);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 289);
  EXPECT_EQ(r.bottom, 155);
}

}  // namespace

namespace {

// On the 400 x 300 monitor the panel spans x 50 to 350 and y 75 to 225. So (10, 10) lies outside
// it, (50, 100) on its left edge, and (52, 80) and (348, 223) just inside it.
TEST(MessagePanel, PaintsTheTextOnAFramedPanelOverBlack) {
  CD3DScreensaver saver;
  saver.mode = SM_FULLSCREEN;
  saver.monitorCount = 2;
  const HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5150));
  saver.monitors[1].window = window;
  saver.monitors[1].rect = RECT{0, 0, 400, 300};
  StepMessagePanel(saver.monitors[1], saver.monitors[1].rect, 0, false);
  FormatWTo(saver.errorText, 400, u"Could not create the Direct3D device.");

  HDC dc = CreateImageDC(400, 300);
  ASSERT_NE(dc, nullptr);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  saver.PaintMessage(window, dc);
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  EXPECT_EQ(GetPixel(dc, 10, 10), black);    // around the panel
  EXPECT_EQ(GetPixel(dc, 50, 100), black);   // the frame
  EXPECT_EQ(GetPixel(dc, 52, 80), white);    // inside the panel, above the text
  EXPECT_EQ(GetPixel(dc, 348, 223), white);  // below the text
  // The check counts non-white pixels in the middle band rather than matching exact glyphs; more
  // than 50 counts as text drawn.
  int dark = 0;                              // the text sits on the middle line
  for (int x = 60; x < 340; ++x)
    for (int y = 140; y < 160; ++y) dark += GetPixel(dc, x, y) != white;
  EXPECT_GT(dark, 50);
  DeleteDC(dc);

  // A window that no monitor record holds paints nothing.
  HDC other = CreateImageDC(40, 30);
  const COLORREF before = GetPixel(other, 5, 5);
  saver.PaintMessage(reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5151)), other);
  EXPECT_EQ(GetPixel(other, 5, 5), before);
  DeleteDC(other);
}

}  // namespace
