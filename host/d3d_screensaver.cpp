// Start-up, modes, monitors, windows and the window messages of the framework.
#include "host/d3d_screensaver.h"

#include <cstdlib>

#include "host/frame_clock.h"
#include "platform/seams.h"
#include "platform/win32/sdl_window.h"

// The one framework object that SaverWindowProc forwards to. The constructor sets it, and the
// destructor clears it only if it still points at that object.
CD3DScreensaver* TheScreensaver = nullptr;

namespace {
constexpr const WCHAR* kWindowClass = u"D3DSaverWndClass";
// The timer id that WM_USER starts and WM_TIMER stops to end the preview wait.
constexpr UINT_PTR kPreviewTimer = 1;
}  // namespace

// Seams may set a frame limit and give the shared clock a fixed step; without them the defaults
// stay.
CD3DScreensaver::CD3DScreensaver() {
  FormatWTo(windowTitle, 200, u"Screen Saver");
  TheScreensaver = this;
  if (const auto limit = sw::seams::FrameLimit()) frameLimit = *limit;
  if (const auto step = sw::seams::ClockStep()) AppClock().SetFixedStep(*step);
}

CD3DScreensaver::~CD3DScreensaver() {
  Cleanup3DEnvironment();
  ReleaseAdapters();
  if (TheScreensaver == this) TheScreensaver = nullptr;
}

IDirect3D9* CD3DScreensaver::CreateDirect3D() { return Direct3DCreate9(D3D_SDK_VERSION); }

// Create reports no failure through its return value: every failure is recorded with SetError and
// S_OK is returned, so Run decides what to show. The steps keep an order: the command line gives
// the mode, the monitors are known before any window is made, and device enumeration follows the
// Direct3D object and OnDirect3DCreated.
HRESULT CD3DScreensaver::Create(HINSTANCE hInstance) {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
  instance = hInstance;
  mode = ParseCommandLine(GetCommandLineW());
  EnumerateMonitors();

  if (mode == SM_PREVIEW || mode == SM_FULLSCREEN || mode == SM_TEST) {
    // A window failure is recorded, but start-up goes on; Run handles a missing main window.
    const HRESULT hr = CreateSaverWindows();
    if (FAILED(hr)) SetError(hr);
  }

  // The preview waits half a second for its parent to settle. Without a window there is
  // nothing to wait on; a window that goes away ends the wait too.
  if (mode == SM_PREVIEW && mainWindow) {
    waitForPreview = true;
    // The posted WM_USER starts the half-second timer, whose WM_TIMER clears waitForPreview and
    // ends this loop. GetMessageW giving 0 means WM_QUIT was taken, so it is posted again for the
    // main loop to see. It gives -1 once the window handle is no longer valid.
    PostMessageW(mainWindow, WM_USER, 0, 0);
    MSG msg;
    while (waitForPreview) {
      const BOOL got = GetMessageW(&msg, mainWindow, 0, 0);
      if (got == 0) {
        PostQuitMessage(0);
        break;
      }
      if (got == -1) break;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  d3d = CreateDirect3D();
  if (!d3d) {
    SetError(D3DAPPERR_NODIRECT3D);
    return S_OK;
  }
  HRESULT hr = OnDirect3DCreated();
  if (FAILED(hr)) {
    SetError(hr);
    return S_OK;
  }
  hr = EnumerateDevices();
  if (FAILED(hr)) {
    SetError(hr);
    return S_OK;
  }
  // At least one adapter must offer a usable hardware or software device; otherwise the run goes
  // to the error display.
  bool usable = false;
  for (int i = 0; i < adapterCount; ++i)
    if (adapters[i] && (adapters[i]->usableHardware || adapters[i]->usableSoftware)) usable = true;
  if (!usable) {
    SetError(D3DAPPERR_NOCOMPATIBLEDEVICES);
    return S_OK;
  }
  LoadSettings();
  // The music player is only marked pending here; it starts after the first frame has been
  // presented.
  if (mode == SM_FULLSCREEN || mode == SM_TEST) musicPlayerPending_ = true;
  return S_OK;
}

// In every mode, the adapters and the Direct3D object are released before the exit status is
// returned.
int CD3DScreensaver::Run() {
  bool failed = false;
  switch (mode) {
    case SM_SETTINGS:
      if (errorMode) {
        // Without video at all that has been said; the error it led to would only name
        // the wrong cause.
        if (!SdlVideoFailed()) ShowError(errorCode);
        failed = true;
      } else {
        ShowSettingsDialog();
      }
      break;
    case SM_PREVIEW:
    case SM_FULLSCREEN:
    case SM_TEST: {
      // Without a window (a preview parent that is gone, no display) nothing could show
      // the error or ever end the loop: show it now and end. Without video at all that
      // has been said, and the error it led to (Direct3D could not start) would only
      // name the wrong cause.
      if (!mainWindow) {
        if (!SdlVideoFailed()) ShowError(errorMode ? errorCode : E_FAIL);
        failed = true;
        break;
      }
      const HRESULT hr = RunSaverLoop();
      if (FAILED(hr)) {
        ShowError(hr);
        failed = true;
      }
      break;
    }
    case SM_PASSWORDCHANGE:
      ChangePassword();
      break;
    case SM_NOACTION:
      break;
  }
  ReleaseAdapters();
  if (d3d) {
    d3d->Release();
    d3d = nullptr;
  }
  // A run that ended on an error (shown as a message box or on the error display) gives
  // a non-zero exit status, so that launchers and scripts can tell.
  return failed || errorMode || settingsFailed ? 1 : 0;
}

void CD3DScreensaver::ReleaseAdapters() {
  // Resetting each slot frees its record, and adapterCount 0 keeps later loops from reading the
  // empty slots.
  for (auto& adapter : adapters) adapter.reset();
  adapterCount = 0;
}

// Collects up to kMaxMonitors display devices in enumeration order and skips mirroring drivers. A
// device not attached to the desktop still takes a slot, with an empty rect and a null monitor, so
// CreateSaverWindows skips it.
void CD3DScreensaver::EnumerateMonitors() {
  monitorCount = 0;
  for (DWORD index = 0; monitorCount < kMaxMonitors; ++index) {
    DISPLAY_DEVICEW dd{};
    dd.cb = sizeof(dd);
    if (!EnumDisplayDevicesW(nullptr, index, &dd, 0)) break;
    if (dd.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) continue;
    MonitorRecord& m = monitors[monitorCount];
    m = MonitorRecord{};
    FormatWTo(m.adapterDescription, 128, u"%s", dd.DeviceString);
    m.adapter = -1;
    if (dd.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
      DEVMODEW dm{};
      dm.dmSize = sizeof(dm);
      EnumDisplaySettingsW(dd.DeviceName, ENUM_CURRENT_SETTINGS, &dm);
      // The primary device is placed at 0,0, and the others take their desktop position. For
      // example, a 1920x1080 screen at x 1920 gets the rect 1920,0 to 3840,1080.
      if (dd.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
        m.rect.left = m.rect.top = 0;
      } else {
        m.rect.left = dm.dmPosition.x;
        m.rect.top = dm.dmPosition.y;
      }
      m.rect.right = m.rect.left + static_cast<LONG>(dm.dmPelsWidth);
      m.rect.bottom = m.rect.top + static_cast<LONG>(dm.dmPelsHeight);
      // MONITOR_DEFAULTTONULL leaves monitor null when no monitor covers the rect.
      m.monitor = MonitorFromRect(&m.rect, MONITOR_DEFAULTTONULL);
    }
    ++monitorCount;
  }
}

HRESULT CD3DScreensaver::CreateSaverWindows() {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = SaverWindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(101));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kWindowClass;
  RegisterClassW(&wc);

  if (mode == SM_PREVIEW) {
    RECT rc{};
    if (parentWindow) GetClientRect(parentWindow, &rc);
    // The preview window takes its parent's whole client size; with no parent the rect stays
    // empty.
    AdjustWindowRect(&rc, WS_CHILD | WS_VISIBLE, FALSE);
    // No parent (or one that does not exist) makes no window: the error shows instead.
    if (parentWindow)
      mainWindow = CreateWindowExW(0, kWindowClass, windowTitle, WS_CHILD | WS_VISIBLE, 0, 0,
                                   rc.right - rc.left, rc.bottom - rc.top, parentWindow, nullptr,
                                   instance, nullptr);
  } else if (mode == SM_FULLSCREEN) {
    // Makes one topmost popup for each monitor that has a monitor handle. The first popup becomes
    // mainWindow and owns the later ones, and a failure on any one ends creation with E_FAIL.
    for (int i = 0; i < monitorCount; ++i) {
      MonitorRecord& m = monitors[i];
      if (!m.monitor) continue;
      m.window = CreateWindowExW(WS_EX_TOPMOST, kWindowClass, windowTitle, WS_POPUP | WS_VISIBLE,
                                 m.rect.left, m.rect.top, m.rect.right - m.rect.left,
                                 m.rect.bottom - m.rect.top, mainWindow, nullptr, instance, nullptr);
      if (!m.window) return E_FAIL;
      if (!mainWindow) mainWindow = m.window;
    }
  } else if (mode == SM_TEST) {
    const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // The test window gets a 600x400 client area at 50,50; AdjustWindowRect grows the rect to the
    // outer window size.
    RECT rc{50, 50, 650, 450};
    AdjustWindowRect(&rc, style, FALSE);
    mainWindow = CreateWindowExW(0, kWindowClass, windowTitle, style, rc.left, rc.top,
                                 rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, instance,
                                 nullptr);
  }
  // Preview and test draw into one window, recorded as monitor 0. When no monitor was enumerated,
  // one record with no adapter is made so that there is a monitor record to use.
  if ((mode == SM_PREVIEW || mode == SM_TEST) && mainWindow) {
    monitors[0].window = mainWindow;
    if (monitorCount == 0) {
      monitors[0].adapter = -1;
      monitorCount = 1;
    }
    GetClientRect(mainWindow, &totalRect);
    currentRect = totalRect;
  }
  return mainWindow ? S_OK : E_FAIL;
}

void CD3DScreensaver::ChangePassword() {
  // The password function is looked up at run time; when the library or its export is missing,
  // nothing happens.
  HMODULE mpr = LoadLibraryW(u"MPR.DLL");
  if (!mpr) return;
  using PwdChangePassword = DWORD (*)(LPCSTR, HWND, DWORD, void*);
  if (FARPROC proc = GetProcAddress(mpr, "PwdChangePasswordA"))
    reinterpret_cast<PwdChangePassword>(reinterpret_cast<void*>(proc))("SCRSAVE", parentWindow, 0, nullptr);
  FreeLibrary(mpr);
}

LRESULT SaverWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A message that arrives while no framework object exists gets default handling. Any exception
  // from the handler is caught here so it never leaves the window procedure; such a message
  // returns 1.
  if (!TheScreensaver) return DefWindowProcW(hWnd, msg, wParam, lParam);
  try {
    return TheScreensaver->HandleWindowMessage(hWnd, msg, wParam, lParam);
  } catch (...) {
    return 1;
  }
}

LRESULT CD3DScreensaver::HandleWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const bool fullScreen = mode == SM_FULLSCREEN;
  const bool test = mode == SM_TEST;
  switch (msg) {
    case WM_DESTROY:
      // On destroy, only preview and test windows end the run; full screen ends through Interrupt.
      if (mode == SM_PREVIEW || test) Shutdown();
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hWnd, &ps);
      if (hdc) {
        if (mode == SM_PREVIEW && !errorMode) {
          RECT rc;
          GetClientRect(hWnd, &rc);
          FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        } else {
          PaintMessage(hWnd, hdc);
        }
      }
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Background erasing is skipped by claiming it was done; WM_PAINT and the devices cover the
      // window.
      return 1;
    case WM_ACTIVATEAPP:
      // In effect only full screen ends here: test is excluded, and Interrupt ignores preview.
      if (wParam == FALSE && !test) Interrupt();
      break;
    case WM_SETCURSOR:
      if (fullScreen) {
        SetCursor(nullptr);
        return 1;
      }
      break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!test) Interrupt();
      break;
    case WM_SYSCOMMAND:
      // Full screen swallows close, window switching and a new screen-saver start by returning 0
      // before default handling.
      if (fullScreen && (wParam == SC_CLOSE || wParam == SC_NEXTWINDOW ||
                         wParam == SC_PREVWINDOW || wParam == SC_SCREENSAVE))
        return 0;
      break;
    case WM_TIMER:
      // Ends the preview wait loop in Create.
      waitForPreview = false;
      KillTimer(hWnd, kPreviewTimer);
      break;
    case WM_MOUSEMOVE:
      if (!test) {
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        // Only moves to a new position count, and the sixth such move ends the saver, so a few
        // stray move messages do not.
        if (x != lastMouseX || y != lastMouseY) {
          ++mouseMoveCount;
          lastMouseX = x;
          lastMouseY = y;
          if (mouseMoveCount > 5) Interrupt();
        }
      }
      break;
    case WM_POWERBROADCAST:
      // A suspend ends full screen and test in the same way input does.
      if (wParam == PBT_APMSUSPEND) Interrupt();
      break;
    case WM_USER:
      SetTimer(hWnd, kPreviewTimer, 500, nullptr);
      break;
    case WM_APP:
      // One media event is fetched for each WM_APP and passed on; the default GetMusicEvent gives
      // 0.
      OnMediaEvent(static_cast<int>(GetMusicEvent()));
      break;
    default:
      break;
  }
  return DefWindowProcW(hWnd, msg, wParam, lParam);
}

void CD3DScreensaver::Interrupt() {
  // Input never ends preview or the other modes, only full screen and test.
  if (mode != SM_TEST && mode != SM_FULLSCREEN) return;
  // Input keeps arriving after the end has begun; the devices are released only once.
  if (ended) return;
  ended = true;
  if (mode == SM_FULLSCREEN) {
    BOOL old = FALSE;
    // Tells the system that the screen saver is no longer running before the devices are released.
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, FALSE, &old, 0);
  }
  Cleanup3DEnvironment();
  ShutdownScene();
  PostQuitMessage(0);
}

void CD3DScreensaver::Shutdown() {
  // Shares ended with Interrupt, so whichever runs first does the cleanup and posts the single
  // WM_QUIT.
  if (ended) return;
  ended = true;
  Cleanup3DEnvironment();
  ShutdownScene();
  PostQuitMessage(0);
}
