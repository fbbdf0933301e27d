// The message-and-frame loop, the render units and their devices across device loss,
// and the frame statistics.
#include "host/d3d_screensaver.h"
#include "host/frame_clock.h"

// Starts the clock, then builds the scene and devices unless already in error mode. Pending
// messages are always handled first. When idle the loop sleeps 30 ms and draws either the error
// panel or every unit, so it runs at most about 33 frames a second.
HRESULT CD3DScreensaver::RunSaverLoop() {
  AppClock().Start();
  if (!errorMode) {
    HRESULT hr = InitScene();
    // A scene that fails to initialise is shown in a message box and ends the run.
    if (FAILED(hr)) {
      ShowError(hr);
      return hr;
    }
    // Build3DEnvironment returns S_OK on every path; it reports device failures through SetError
    // instead.
    hr = Build3DEnvironment();
    if (FAILED(hr)) return hr;
  }
  if (mode == SM_FULLSCREEN) {
    BOOL old = FALSE;
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, TRUE, &old, 0);
  }

  MSG msg{};
  for (;;) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    Sleep(30);
    if (errorMode)
      UpdateErrorBox();
    else
      RenderAllUnits();
    // A limited run ends the way a destroyed window ends it.
    if (frameLimit != 0 && ++framesRun_ >= frameLimit && !ended) Shutdown();
  }
  return S_OK;
}

HRESULT CD3DScreensaver::Build3DEnvironment() {
  // Preview and test use one windowed unit on the window's adapter. Full screen gets one unit per
  // monitor whose adapter has devices, up to kMaxRenderUnits.
  if (mode == SM_PREVIEW || mode == SM_TEST) {
    windowed = true;
    if (mainWindow) GetClientRect(mainWindow, &totalRect);
    currentRect = totalRect;
    const int adapter = FindWindowedAdapter();
    if (adapter < 0) {
      SetError(D3DAPPERR_CREATEDEVICEFAILED);
    } else {
      adapters[adapter]->window = mainWindow;
    }
    if (!errorMode) {
      // The slot is reset before use, and reset again with unitCount moved back when creation
      // fails, so slots past unitCount stay default.
      RenderUnit& unit = units[unitCount] = RenderUnit{};
      unit.adapter = static_cast<UINT>(adapter);
      ++unitCount;
      if (FAILED(CreateWindowedUnit(unitCount - 1))) {
        units[--unitCount] = RenderUnit{};
        SetError(mode == SM_PREVIEW ? D3DAPPERR_NOPREVIEW : D3DAPPERR_CREATEDEVICEFAILED);
      }
    }
  } else {
    windowed = false;
    for (int i = 0; i < monitorCount; ++i) {
      MonitorRecord& m = monitors[i];
      if (m.adapter < 0 || m.adapter >= kMaxAdapters || !adapters[m.adapter]) continue;
      AdapterRecord& a = *adapters[m.adapter];
      // If hardware is turned off and no software device is usable, that monitor is left black.
      if (a.disableHardware && !a.usableSoftware) a.leaveBlack = true;
      if (a.leaveBlack || a.deviceCount == 0 || unitCount >= kMaxRenderUnits) continue;
      a.window = m.window;
      RenderUnit& unit = units[unitCount] = RenderUnit{};
      unit.adapter = static_cast<UINT>(m.adapter);
      ++unitCount;
      if (FAILED(CreateFullScreenUnit(unitCount - 1))) {
        units[--unitCount] = RenderUnit{};
        SetError(D3DAPPERR_CREATEDEVICEFAILED);
      }
    }
  }

  for (int i = 0; i < monitorCount; ++i) {
    MonitorRecord& m = monitors[i];
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // Monitor rectangles are read again here, and full-screen windows are put topmost over their
    // whole monitor.
    if (m.monitor && GetMonitorInfoW(m.monitor, &info)) m.rect = info.rcMonitor;
    if (mode == SM_FULLSCREEN && m.window)
      SetWindowPos(m.window, HWND_TOPMOST, m.rect.left, m.rect.top, m.rect.right - m.rect.left,
                   m.rect.bottom - m.rect.top, SWP_NOACTIVATE);
  }
  if (mode == SM_FULLSCREEN) {
    totalRect = RECT{};
    // totalRect becomes the union of the rectangles of the monitors that got a unit.
    for (UINT u = 0; u < unitCount; ++u) {
      const RECT r = monitors[units[u].monitor].rect;
      UnionRect(&totalRect, &totalRect, &r);
    }
  }

  if (errorMode) {
    mouseMoveCount = 0;
    return S_OK;
  }
  // created and restored record which setup steps succeeded, so RenderAllUnits and
  // Cleanup3DEnvironment undo exactly those.
  for (UINT u = 0; u < unitCount; ++u) {
    SwitchToRenderUnit(u);
    if (SUCCEEDED(CreateDeviceResources())) {
      units[u].created = true;
      if (SUCCEEDED(RestoreDeviceResources()))
        units[u].restored = true;
      else
        SetError(D3DAPPERR_INITDEVICEOBJECTSFAILED);
    } else {
      SetError(D3DAPPERR_INITDEVICEOBJECTSFAILED);
    }
  }
  UpdateDeviceDescriptions();
  mouseMoveCount = 0;
  return S_OK;
}

// Makes a unit current by changing the shared device, currentRect (its monitor in full screen),
// backBufferDesc and the stats strings, then running the SelectRenderUnit hook. Every per-unit
// step relies on this switch coming first.
HRESULT CD3DScreensaver::SwitchToRenderUnit(UINT index) {
  RenderUnit& unit = units[index];
  device = unit.device;
  if (!windowed && unit.monitor >= 0 && unit.monitor < monitorCount)
    currentRect = monitors[unit.monitor].rect;
  if (device) {
    IDirect3DSurface9* backBuffer = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
      backBuffer->GetDesc(&backBufferDesc);
      backBuffer->Release();
    }
  }
  FormatWTo(deviceStats, 90, u"%s", unit.deviceDescription);
  FormatWTo(frameStats, 40, u"%s", unit.frameStats);
  return SelectRenderUnit(index);
}

// Advances time once for all units and renders each one. Units are presented only if no device was
// lost, so either all of them present or none do.
HRESULT CD3DScreensaver::RenderAllUnits() {
  FrameClock& clock = AppClock();
  time = clock.GetAppTime();
  elapsedTime = clock.GetElapsedTime();
  UpdateFrame();
  UpdateFrameStats();

  bool lost = false;
  for (UINT u = 0; u < unitCount && !lost; ++u) {
    SwitchToRenderUnit(u);
    if (!device) continue;
    const HRESULT hr = device->TestCooperativeLevel();
    // A lost device ends the frame at once; TestCooperativeLevel is asked again on the next frame.
    if (hr == D3DERR_DEVICELOST) {
      lost = true;
      break;
    }
    // Resources are invalidated before Reset. A failed Reset or restore switches to error mode,
    // and the next error update tears all devices down.
    if (hr == D3DERR_DEVICENOTRESET) {
      RenderUnit& unit = units[u];
      if (windowed && adapters[unit.adapter])
        d3d->GetAdapterDisplayMode(unit.adapter, &adapters[unit.adapter]->desktopMode);
      if (unit.restored) {
        InvalidateDeviceResources();
        unit.restored = false;
      }
      if (FAILED(device->Reset(&unit.presentParameters))) {
        errorMode = true;
      } else if (FAILED(RestoreDeviceResources())) {
        errorMode = true;
      } else {
        unit.restored = true;
      }
    }
    RenderFrame();
  }
  if (!lost) {
    for (UINT u = 0; u < unitCount; ++u) {
      SwitchToRenderUnit(u);
      if (device) device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // OnFirstFramePresented runs once, after the first frame that was not lost.
    if (!firstFramePresented_) {
      firstFramePresented_ = true;
      OnFirstFramePresented();
    }
    // The music player starts only after a frame has been presented.
    if (musicPlayerPending_) {
      musicPlayerPending_ = false;
      InitMusicPlayer(mainWindow);
    }
  }
  // This runs even on a lost frame, so a fixed-step clock still advances.
  clock.FrameDone();
  return S_OK;
}

// Undoes setup for each unit in reverse order: invalidate, delete, release. The flags keep any
// step from running twice. Afterwards unitCount is 0, which UpdateErrorBox checks.
void CD3DScreensaver::Cleanup3DEnvironment() {
  for (UINT u = 0; u < unitCount; ++u) {
    SwitchToRenderUnit(u);
    RenderUnit& unit = units[u];
    if (unit.restored) {
      InvalidateDeviceResources();
      unit.restored = false;
    }
    if (unit.created) {
      DeleteDeviceResources();
      unit.created = false;
    }
    if (unit.device) unit.device->Release();
    unit.device = nullptr;
  }
  device = nullptr;
  unitCount = 0;
  if (d3d) {
    d3d->Release();
    d3d = nullptr;
  }
}

// Counts frames and recomputes fps once more than a second has passed; 40 frames over 1.2 s give
// 33.33 fps. The line then shows the adapter mode (32 bits only for X8R8G8B8, 16 otherwise) and,
// when a depth buffer is used, the depth format.
void CD3DScreensaver::UpdateFrameStats() {
  ++statsFrames_;
  const double now = AppClock().GetAbsoluteTime();
  if (now - lastStatsTime_ <= 1.0) return;
  fps = static_cast<float>(statsFrames_ / (now - lastStatsTime_));
  statsFrames_ = 0;
  lastStatsTime_ = now;
  for (UINT u = 0; u < unitCount; ++u) {
    RenderUnit& unit = units[u];
    D3DDISPLAYMODE dm{};
    if (d3d) d3d->GetAdapterDisplayMode(unit.adapter, &dm);
    FormatWTo(unit.frameStats, 40, u"%.02f fps (%dx%dx%d)", static_cast<double>(fps),
              static_cast<int>(dm.Width), static_cast<int>(dm.Height),
              dm.Format == D3DFMT_X8R8G8B8 ? 32 : 16);
    if (!useDepthBuffer || !adapters[unit.adapter]) continue;
    const AdapterRecord& a = *adapters[unit.adapter];
    const DeviceRecord& d = a.devices[a.currentDevice];
    if (d.modeCount == 0) continue;
    const WCHAR* suffix = nullptr;
    switch (d.modes[d.currentMode].depthStencilFormat) {
      case D3DFMT_D32: suffix = u" (D32)"; break;
      case D3DFMT_D15S1: suffix = u" (D15S1)"; break;
      case D3DFMT_D24S8: suffix = u" (D24S8)"; break;
      case D3DFMT_D24X8: suffix = u" (D24X8)"; break;
      case D3DFMT_D24X4S4: suffix = u" (D24X4S4)"; break;
      case D3DFMT_D16: suffix = u" (D16)"; break;
      default: break;
    }
    if (suffix) {
      const std::u16string text = std::u16string(unit.frameStats) + suffix;
      FormatWTo(unit.frameStats, 40, u"%s", text);
    }
  }
}

// Builds each unit's label from the device type, the vertex processing and, for HAL, the adapter
// name, as in "HAL (pure hw vp): " followed by the name. Non-HAL devices mark hardware and mixed
// processing as simulated.
void CD3DScreensaver::UpdateDeviceDescriptions() {
  for (UINT u = 0; u < unitCount; ++u) {
    RenderUnit& unit = units[u];
    std::u16string text = unit.deviceType == D3DDEVTYPE_HAL   ? u"HAL"
                          : unit.deviceType == D3DDEVTYPE_REF ? u"REF"
                                                              : u"SW";
    const bool hal = unit.deviceType == D3DDEVTYPE_HAL;
    const DWORD b = unit.behavior;
    if ((b & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (b & D3DCREATE_PUREDEVICE))
      text += hal ? u" (pure hw vp)" : u" (simulated pure hw vp)";
    else if (b & D3DCREATE_HARDWARE_VERTEXPROCESSING)
      text += hal ? u" (hw vp)" : u" (simulated hw vp)";
    else if (b & D3DCREATE_MIXED_VERTEXPROCESSING)
      text += hal ? u" (mixed vp)" : u" (simulated mixed vp)";
    else if (b & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
      text += u" (sw vp)";
    if (hal && unit.adapter < static_cast<UINT>(kMaxAdapters) && adapters[unit.adapter]) {
      WCHAR description[300] = {};
      MultiByteToWideChar(CP_ACP, 0, adapters[unit.adapter]->identifier.Description, -1,
                          description, 299);
      text += u": ";
      text += description;
    }
    // Cut to the field; a long adapter name loses its end.
    FormatWTo(unit.deviceDescription, 90, u"%s", text);
  }
}
