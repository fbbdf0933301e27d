// Error codes, their texts, the message box and the moving message panel.
#include <cmath>
#include <cstdio>

#include "host/d3d_screensaver.h"
#include "platform/win32/text.h"
#include "platform/log.h"

namespace {

struct ErrorTextRow {
  HRESULT code;
  UINT textId;
};

// Searched front to back; if a code were listed twice, only the first row's id would ever be
// returned.
constexpr ErrorTextRow kErrorTexts[] = {
    {E_FAIL, 2100},
    {D3DAPPERR_NODIRECT3D, 2101},
    {D3DAPPERR_NOHALTHISMODE, 2102},
    {D3DAPPERR_CREATEDEVICEFAILED, 2103},
    {D3DAPPERR_NOCOMPATIBLEDEVICES, 2104},
    {D3DAPPERR_NOHARDWAREDEVICE, 2105},
    {D3DAPPERR_HALNOTCOMPATIBLE, 2106},
    {D3DAPPERR_NOWINDOWEDHAL, 2107},
    {D3DAPPERR_MEDIANOTFOUND, 2108},
    {D3DAPPERR_RESIZEFAILED, 2109},
    {E_OUTOFMEMORY, 2110},
    {D3DERR_OUTOFVIDEOMEMORY, 2111},
    {D3DAPPERR_NOPREVIEW, 2112},
};

// This is also E_FAIL's id, which is how GetErrorText tells a listed E_FAIL from an unlisted code.
constexpr UINT kUnspecifiedText = 2100;

}  // namespace

UINT ErrorTextId(HRESULT code) {
  for (const ErrorTextRow& row : kErrorTexts)
    if (row.code == code) return row.textId;
  return kUnspecifiedText;
}

// Always fills buffer, up to capacity WCHARs. It returns FALSE only for a code missing from the
// table, which still gets the unspecified text.
BOOL CD3DScreensaver::GetErrorText(HRESULT code, WCHAR* buffer, DWORD capacity) {
  const UINT id = ErrorTextId(code);
  LoadStringW(nullptr, id, buffer, static_cast<int>(capacity));
  return id != kUnspecifiedText || code == E_FAIL;
}

// Returns its argument so a caller can show a failure and pass it on in one step.
HRESULT CD3DScreensaver::ShowError(HRESULT code) {
  WCHAR text[512] = {};
  GetErrorText(code, text, 512);
  MessageBoxW(mainWindow, text, windowTitle, MB_ICONERROR);
  return code;
}

// Each edge is truncated: panelX 810.7 with width 300 gives left 810 and right 1110.
RECT PanelRect(const MonitorRecord& m) {
  // Truncation toward zero, as a float-to-int conversion does.
  RECT r;
  r.left = static_cast<LONG>(m.panelX);
  r.top = static_cast<LONG>(m.panelY);
  r.right = static_cast<LONG>(m.panelX + m.panelWidth);
  r.bottom = static_cast<LONG>(m.panelY + m.panelHeight);
  return r;
}

// The first call (panelWidth 0) only places the panel and returns true. With fill the panel covers
// the area and never moves, so later calls return false.
bool StepMessagePanel(MonitorRecord& m, const RECT& area, float dt, bool fill) {
  const float width = static_cast<float>(area.right - area.left);
  const float height = static_cast<float>(area.bottom - area.top);
  if (m.panelWidth == 0) {
    if (fill) {
      m.panelX = m.panelY = 0;
      m.panelWidth = width;
      m.panelHeight = height;
      m.panelSpeedX = m.panelSpeedY = 0;
    } else {
      // A 1920 x 1080 area gives a panel at (810, 465), moving 192 px/s across and 54 px/s down.
      m.panelWidth = 300;
      m.panelHeight = 150;
      m.panelX = static_cast<float>(area.left + area.right - 300) * 0.5f;
      m.panelY = static_cast<float>(area.top + area.bottom - 150) * 0.5f;
      m.panelSpeedX = width / 10;
      m.panelSpeedY = height / 20;
    }
    return true;
  }
  if (fill) return false;
  const RECT before = PanelRect(m);
  // A step that would cross an edge flips the speed before moving, so this same step already moves
  // away from that edge.
  if ((m.panelSpeedX > 0 && area.right < m.panelX + m.panelSpeedX * dt + m.panelWidth) ||
      (m.panelSpeedX < 0 && m.panelX + m.panelSpeedX * dt < area.left))
    m.panelSpeedX = -m.panelSpeedX;
  if ((m.panelSpeedY > 0 && area.bottom < m.panelY + m.panelSpeedY * dt + m.panelHeight) ||
      (m.panelSpeedY < 0 && m.panelY + m.panelSpeedY * dt < area.top))
    m.panelSpeedY = -m.panelSpeedY;
  m.panelX += m.panelSpeedX * dt;
  m.panelY += m.panelSpeedY * dt;
  const RECT after = PanelRect(m);
  // A move of less than a pixel reports false and causes no repaint.
  return after.left != before.left || after.top != before.top;
}

void CD3DScreensaver::UpdateErrorBox() {
  // Cleanup3DEnvironment sets unitCount to 0, so later calls skip this.
  if (unitCount > 0) {
    // The error display takes over: the music ends (a device whose reset failed had its
    // resources invalidated while the music played on), and the devices go.
    StopMusicPlayer();
    Cleanup3DEnvironment();
  }

  const DWORD now = timeGetTime();
  if (lastErrorTick_ == 0) lastErrorTick_ = now;
  // Unsigned subtraction keeps dt right across the timer's wrap; the first call gives 0.
  const float dt = static_cast<float>(static_cast<DWORD>(now - lastErrorTick_) / 1000.0);
  lastErrorTick_ = now;

  // The text is loaded on the first call only.
  if (errorText[0] == 0) {
    GetErrorText(errorCode, errorText, 400);
    // Said on standard error too, once: a run that nobody watches (no display, frames
    // only captured from the devices) would otherwise end without a word.
    sw::Log(sw::LogLevel::kError, "%s: %s", Utf16ToUtf8(windowTitle).c_str(), Utf16ToUtf8(errorText).c_str());
  }

  for (int i = 0; i < monitorCount; ++i) {
    MonitorRecord& m = monitors[i];
    if (!m.window) continue;
    RECT area{};
    // In full screen the panel is bounded by the monitor's rectangle, converted to client
    // coordinates.
    if (mode == SM_FULLSCREEN) {
      POINT tl{m.rect.left, m.rect.top}, br{m.rect.right, m.rect.bottom};
      ScreenToClient(m.window, &tl);
      ScreenToClient(m.window, &br);
      area = RECT{tl.x, tl.y, br.x, br.y};
    } else {
      GetClientRect(m.window, &area);
    }
    const bool first = m.panelWidth == 0;
    const RECT before = PanelRect(m);
    const bool moved = StepMessagePanel(m, area, dt, mode == SM_PREVIEW);
    // A preview repaints its whole window once. A moving panel repaints just its old and new
    // rectangles, which erases its trail.
    if (first && mode == SM_PREVIEW) {
      InvalidateRect(m.window, nullptr, FALSE);
      UpdateWindow(m.window);
    } else if (!first && moved) {
      const RECT after = PanelRect(m);
      InvalidateRect(m.window, &before, FALSE);
      InvalidateRect(m.window, &after, FALSE);
      UpdateWindow(m.window);
    }
  }
}

void CD3DScreensaver::PaintMessage(HWND hWnd, HDC hdc) {
  // The panel belongs to the monitor record that holds this window.
  MonitorRecord* record = nullptr;
  // There is no break, so if several records match, the last one is used.
  for (int i = 0; i < monitorCount; ++i)
    if (monitors[i].window == hWnd) record = &monitors[i];
  if (!record) return;

  RECT panel = PanelRect(*record);
  FillRect(hdc, &panel, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
  FrameRect(hdc, &panel, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

  RECT measure = panel;
  // The text is measured first so it can be centred vertically: a 465..615 panel with 32-pixel
  // text gives a top of 524.
  DrawTextW(hdc, errorText, -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
  const LONG h = measure.bottom - measure.top;
  RECT textRect = panel;
  textRect.top = (panel.top + panel.bottom - h) / 2;
  DrawTextW(hdc, errorText, -1, &textRect, DT_WORDBREAK | DT_CENTER);

  // The excluded clip keeps the black fill off the panel.
  ExcludeClipRect(hdc, panel.left, panel.top, panel.right, panel.bottom);
  RECT area{};
  if (mode == SM_FULLSCREEN) {
    POINT tl{record->rect.left, record->rect.top}, br{record->rect.right, record->rect.bottom};
    ScreenToClient(hWnd, &tl);
    ScreenToClient(hWnd, &br);
    area = RECT{tl.x, tl.y, br.x, br.y};
  } else {
    GetClientRect(hWnd, &area);
  }
  FillRect(hdc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}
