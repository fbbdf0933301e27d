// The screen-saver framework: modes, windows, monitors, the Direct3D adapters and
// devices, the message-and-frame loop with device loss, input that ends the saver and the
// error display. The application derives from CD3DScreensaver and fills in the hooks.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/d3d9/d3d9.h"
#include "platform/win32/windows.h"

// Saver modes, chosen by the command line.
enum SaverMode : int {
  SM_SETTINGS = 0,
  SM_PREVIEW = 1,
  SM_FULLSCREEN = 2,
  SM_TEST = 3,
  SM_PASSWORDCHANGE = 4,
  SM_NOACTION = 5,
};

inline constexpr int kMaxMonitors = 9;
inline constexpr int kMaxAdapters = 9;
inline constexpr int kMaxRenderUnits = 9;
inline constexpr int kMaxDeviceRecords = 3;
inline constexpr int kMaxModeRecords = 150;
inline constexpr int kMaxCandidateModes = 100;
inline constexpr int kMaxCandidateFormats = 20;

// The host's own failure codes.
inline constexpr HRESULT D3DAPPERR_NODIRECT3D = static_cast<HRESULT>(0x82000001);
inline constexpr HRESULT D3DAPPERR_NOCOMPATIBLEDEVICES = static_cast<HRESULT>(0x82000003);
inline constexpr HRESULT D3DAPPERR_NOHARDWAREDEVICE = static_cast<HRESULT>(0x82000005);
inline constexpr HRESULT D3DAPPERR_HALNOTCOMPATIBLE = static_cast<HRESULT>(0x82000006);
inline constexpr HRESULT D3DAPPERR_NOHALTHISMODE = static_cast<HRESULT>(0x82000007);
inline constexpr HRESULT D3DAPPERR_NOWINDOWEDHAL = static_cast<HRESULT>(0x82000009);
inline constexpr HRESULT D3DAPPERR_MEDIANOTFOUND = static_cast<HRESULT>(0x8200000B);
inline constexpr HRESULT D3DAPPERR_RESIZEFAILED = static_cast<HRESULT>(0x8200000C);
inline constexpr HRESULT D3DAPPERR_INITDEVICEOBJECTSFAILED = static_cast<HRESULT>(0x8200000D);
inline constexpr HRESULT D3DAPPERR_CREATEDEVICEFAILED = static_cast<HRESULT>(0x8200000E);
inline constexpr HRESULT D3DAPPERR_NOPREVIEW = static_cast<HRESULT>(0x8200000F);

// One display device of the desktop.
struct MonitorRecord {
  WCHAR adapterDescription[128];
  HMONITOR monitor;
  RECT rect;
  int adapter;  // Direct3D adapter ordinal, -1 when none
  HWND window;
  // The error display's panel on this monitor (width 0: not placed yet).
  float panelX, panelY, panelWidth, panelHeight, panelSpeedX, panelSpeedY;
};

struct ModeRecord {
  UINT width;
  UINT height;
  D3DFORMAT format;
  DWORD behavior;
  D3DFORMAT depthStencilFormat;
};

struct DeviceRecord {
  D3DDEVTYPE deviceType;
  D3DCAPS9 caps;
  const WCHAR* description;
  bool windowed;
  UINT modeCount;
  UINT currentMode;
  ModeRecord modes[kMaxModeRecords];
};

struct AdapterRecord {
  int monitor;
  D3DADAPTER_IDENTIFIER9 identifier;
  D3DDISPLAYMODE desktopMode;
  UINT deviceCount;
  DeviceRecord devices[kMaxDeviceRecords];
  bool hasHardwareFormat;
  bool usableHardware;
  bool hasSoftwareFormat;
  bool usableSoftware;
  UINT storedWidth;
  UINT storedHeight;
  D3DFORMAT storedFormat;
  bool leaveBlack;
  bool disableHardware;
  UINT currentDevice;
  HWND window;
};

// One Direct3D device drawing into one window.
struct RenderUnit {
  UINT adapter;
  int monitor;
  D3DDEVTYPE deviceType;
  DWORD behavior;
  IDirect3DDevice9* device;
  D3DPRESENT_PARAMETERS presentParameters;
  bool created;
  bool restored;
  WCHAR deviceDescription[90];
  WCHAR frameStats[40];
};

// What CheckWindowedFormat works on.
struct WindowedFormatRecord {
  D3DFORMAT adapterFormat;
  D3DFORMAT backBufferFormat;
  DWORD behavior;
  D3DFORMAT depthStencilFormat;
};

class CD3DScreensaver;
extern CD3DScreensaver* TheScreensaver;

LRESULT SaverWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Sort order of the candidate display modes: width, then height ascending, then the
// larger format value first.
int CompareDisplayModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b);

// Reads the saver mode (and the parent window number of "a", "c" and "p") from a whole
// command line. A number too large for a window handle gives parent 0.
SaverMode ParseSaverCommandLine(std::u16string_view line, HWND* parent);

// The string-table id of an error code's text; 2100 for a code without its own text.
UINT ErrorTextId(HRESULT code);

// One step of a moving message panel inside `area`, dt seconds after the last. Places it
// first (centred, or over the whole area when `fill`). True when its top-left changed.
bool StepMessagePanel(MonitorRecord& monitor, const RECT& area, float dt, bool fill);
RECT PanelRect(const MonitorRecord& monitor);

// Byte-wise equality of two adapter identifiers.
bool AdapterIdEquals(const GUID& a, const GUID& b);

class CD3DScreensaver {
 public:
  CD3DScreensaver();
  CD3DScreensaver(const CD3DScreensaver&) = delete;
  CD3DScreensaver& operator=(const CD3DScreensaver&) = delete;
  virtual ~CD3DScreensaver();

  // Hooks.
  virtual HRESULT Create(HINSTANCE instance);
  // The mode's work; the exit status: 0, or 1 when the run ended on an error.
  virtual int Run();
  virtual void ShowSettingsDialog() {}
  virtual void LoadSettings() {}
  virtual void PaintMessage(HWND hWnd, HDC hdc);
  virtual LRESULT HandleWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
  virtual BOOL SoundDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
  virtual void UpdateDeviceDescriptions();
  virtual void UpdateFrameStats();
  virtual BOOL GetErrorText(HRESULT code, WCHAR* buffer, DWORD capacity);
  virtual HRESULT SelectRenderUnit(UINT) { return S_OK; }
  virtual HRESULT OnDirect3DCreated() { return S_OK; }
  virtual HRESULT CheckDeviceSupport(const D3DCAPS9&, DWORD, D3DFORMAT) { return S_OK; }
  virtual HRESULT OnDeviceCreated(IDirect3DDevice9*) { return S_OK; }
  virtual HRESULT InitScene() { return S_OK; }
  virtual HRESULT CreateDeviceResources() { return S_OK; }
  virtual HRESULT RestoreDeviceResources() { return S_OK; }
  virtual HRESULT UpdateFrame() { return S_OK; }
  virtual HRESULT RenderFrame() { return S_OK; }
  virtual HRESULT InvalidateDeviceResources() { return S_OK; }
  virtual HRESULT DeleteDeviceResources() { return S_OK; }
  virtual HRESULT ShutdownScene() { return S_OK; }
  virtual void OnMediaEvent(int) {}
  // Once, after the first frame (the splash) of every unit has been presented: where
  // what the splash does not need starts.
  virtual void OnFirstFramePresented() {}
  // Where the music graph hooks in: started with the main window in full-screen and test
  // mode, once the first frame has been presented; on WM_APP one event is taken and
  // handed to OnMediaEvent.
  virtual void InitMusicPlayer(HWND) {}
  virtual long GetMusicEvent() { return 0; }
  // Where the music ends when the error display takes over, whatever the state of the
  // devices then: stops and releases what InitMusicPlayer made.
  virtual void StopMusicPlayer() {}
  // The Direct3D object (a scripted one in tests).
  virtual IDirect3D9* CreateDirect3D();

  // Start-up and modes.
  SaverMode ParseCommandLine(LPCWSTR commandLine);
  void EnumerateMonitors();
  HRESULT CreateSaverWindows();
  void ChangePassword();
  void Interrupt();
  void Shutdown();

  // Loop and frames.
  HRESULT RunSaverLoop();
  HRESULT Build3DEnvironment();
  HRESULT RenderAllUnits();
  HRESULT SwitchToRenderUnit(UINT unit);
  void Cleanup3DEnvironment();

  // Devices.
  HRESULT EnumerateDevices();
  bool FindDepthStencilFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
                              D3DFORMAT* depthFormat);
  HRESULT CheckWindowedFormat(UINT adapter, D3DDEVTYPE type, WindowedFormatRecord* record);
  int FindWindowedAdapter();
  HRESULT CreateWindowedUnit(UINT unit);
  HRESULT CreateFullScreenUnit(UINT unit);
  bool PickFallbackMode(DeviceRecord& device);
  bool ChooseVertexProcessing(const D3DCAPS9& caps, D3DFORMAT format, DWORD* behavior);
  void ReleaseAdapters();

  // Errors.
  HRESULT ShowError(HRESULT code);
  void UpdateErrorBox();
  void SetError(HRESULT code) {
    errorMode = true;
    errorCode = code;
  }

  // Display settings, per monitor in the settings store (display_settings.cpp).
  void ReadDisplaySettings(HKEY key);
  void WriteDisplaySettings(HKEY key);
  void ShowDisplaySettingsDialog(HWND owner);
  BOOL DisplaySettingsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
  void UpdateDisplaySettingsControls(HWND dialog);

  // State (open to the application and its tests).
  SaverMode mode = SM_SETTINGS;
  HWND parentWindow = nullptr;
  HWND mainWindow = nullptr;
  HINSTANCE instance = nullptr;
  WCHAR windowTitle[200] = {};
  bool windowed = false;
  bool waitForPreview = false;
  bool errorMode = false;
  HRESULT errorCode = S_OK;
  WCHAR errorText[400] = {};
  UINT mouseMoveCount = 0;
  int lastMouseX = -1;
  int lastMouseY = -1;
  bool ended = false;  // Interrupt or Shutdown has run
  // Settings mode could not do its work (no dialog could be shown, or the settings could
  // not be saved); Run then gives a failing exit status.
  bool settingsFailed = false;

  MonitorRecord monitors[kMaxMonitors] = {};
  int monitorCount = 0;
  std::unique_ptr<AdapterRecord> adapters[kMaxAdapters];
  int adapterCount = 0;
  RenderUnit units[kMaxRenderUnits] = {};
  UINT unitCount = 0;

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;  // the device of the unit made current last
  RECT totalRect = {};
  RECT currentRect = {};
  D3DSURFACE_DESC backBufferDesc = {};
  WCHAR deviceStats[90] = {};
  WCHAR frameStats[40] = {};

  bool useDepthBuffer = false;
  UINT minDepthBits = 16;
  UINT minStencilBits = 0;
  D3DSWAPEFFECT swapEffectFullscreen = D3DSWAPEFFECT_DISCARD;
  D3DSWAPEFFECT swapEffectWindowed = D3DSWAPEFFECT_COPY;
  std::u16string registryKey;  // where a fallback mode is stored; empty: not stored
  bool allScreensSame = false;  // "Show images in reverse order": stored and shown only

  float time = 0;
  float elapsedTime = 0;
  float fps = 0;

  // Loop iterations (frames or error-display steps) after which a run ends as if its
  // window had been destroyed; 0: no limit.
  unsigned long frameLimit = 0;

 private:
  unsigned long framesRun_ = 0;
  // The music player is made once the first frame (the splash) is on screen: starting
  // the media framework would hold the splash back.
  bool musicPlayerPending_ = false;
  bool firstFramePresented_ = false;
  DWORD lastErrorTick_ = 0;
  double lastStatsTime_ = 0;
  unsigned long statsFrames_ = 0;
};
