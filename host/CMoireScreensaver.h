// The application: the saver framework with one scene state per render unit. Every unit
// shows the splash on its first frame, loads its own copy of the scene on its second and
// plays it from then on; the application also runs the background music and the sound
// volume, stops the sound effects during a device reset and lets the music play on.
#pragma once

#include <array>

#include "host/SceneUnitState.h"
#include "host/SettingsDialogs.h"
#include "host/d3d_screensaver.h"

inline constexpr int kSceneStateCount = 10;

class CMoireScreensaver : public CD3DScreensaver {
 public:
  CMoireScreensaver();
  ~CMoireScreensaver() override;

  // A device qualifies when it has the bump-map texture operation and V8U8 textures.
  HRESULT CheckDeviceSupport(const D3DCAPS9& caps, DWORD behavior, D3DFORMAT format) override;
  HRESULT SelectRenderUnit(UINT unit) override;
  HRESULT RenderFrame() override;
  HRESULT InitScene() override;
  HRESULT RestoreDeviceResources() override;
  HRESULT InvalidateDeviceResources() override;
  void OnMediaEvent(int code) override;
  // Once the splash is on screen the sound device starts, and the first unit's scene
  // document is read and the decoding of its pictures begins, to be well on the way by
  // the time the unit loads its scene on the next frame.
  void OnFirstFramePresented() override;
  void InitMusicPlayer(HWND window) override;
  long GetMusicEvent() override;
  void StopMusicPlayer() override;
  // Settings mode: the display settings from the settings store, and the settings dialog.
  void LoadSettings() override { settings.LoadSettings(); }
  void ShowSettingsDialog() override;

  std::array<SceneUnitState, kSceneStateCount> states;
  SceneUnitState* currentState = &states[0];
  std::u16string appRegistryKey;
  SettingsDialogs settings{*this};

 private:
  // Set once the sound effects were silenced for a reset, so that the user's volume is
  // put back when the device returns.
  bool soundStopped_ = false;
  // Whether the splash has been presented: from then on the sound device is wanted.
  bool soundWanted_ = false;
};

// The one application object.
extern CMoireScreensaver* TheApplication;

// The program's entry: creates and runs the application; the exit status, which is not
// 0 when the run ended on an error (a failed start is shown as a message box and gives 1).
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
